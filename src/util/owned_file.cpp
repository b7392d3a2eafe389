#include "util/owned_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "util/errors.h"

namespace laytint {

namespace {

constexpr std::size_t kRandomLetters = 6;
constexpr int kNameAttempts = 100;  // random names: a clash is rare, a hundred never happen
// A file younger than this is left alone by the cleaning: between its creation and its lock a
// running save's file is unlocked for a moment.
constexpr auto kDeadFileMinimumAge = std::chrono::seconds(1);
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Writes all of `size` bytes, going on after interrupted and partial writes. Returns 0 or the
// errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress on a regular file: report rather than spin
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::string RandomLetters() {
  thread_local std::mt19937_64 random = [] {
    std::random_device device;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ now ^
                           static_cast<std::uint64_t>(::getpid()));
  }();
  std::string letters(kRandomLetters, ' ');
  for (char& c : letters) c = kLetters[random() % kLetters.size()];
  return letters;
}

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::size_t MemoryFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
  std::memcpy(data, bytes_.data() + offset, n);
  return n;
}

OwnedFile::OwnedFile(int fd, std::string path, std::string shownName, dev_t device, ino_t inode)
    : fd_(fd),
      path_(std::move(path)),
      shownName_(std::move(shownName)),
      device_(device),
      inode_(inode) {}

std::unique_ptr<OwnedFile> OwnedFile::Create(const std::string& path, std::string shownName,
                                             int& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
    ::unlink(path.c_str());
    ::close(fd);
    return nullptr;
  }
  // Alive while the save runs; some file systems take no locks, and then the file is merely
  // never taken for dead. Until the lock is taken another save's cleaning may take the new file
  // for dead (RemoveDeadFiles): then that one holds the lock, or has removed the name already.
  // The file is left to it, and the caller takes another name, as for a name in use. (Anything
  // else put at the name, a symlink, is removed with this file as ever.)
  const bool lockedByCleaning = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  struct stat named {};
  if (lockedByCleaning || (::lstat(path.c_str(), &named) != 0 && errno == ENOENT)) {
    ::close(fd);
    error = EEXIST;
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<OwnedFile>(
      new OwnedFile(fd, path, std::move(shownName), st.st_dev, st.st_ino));
}

OwnedFile::~OwnedFile() {
  if (!kept_) {
    struct stat st {};
    // A symlink put in the file's place is removed too; it is never followed.
    if (::lstat(path_.c_str(), &st) == 0 &&
        ((st.st_dev == device_ && st.st_ino == inode_) || S_ISLNK(st.st_mode))) {
      ::unlink(path_.c_str());
    }
  }
  ::close(fd_);  // after the removal: the lock keeps the file alive until it is gone
}

void OwnedFile::Write(std::string_view bytes) {
  const int error = WriteAll(fd_, bytes.data(), bytes.size());
  if (error != 0) throw CannotWriteError(shownName_, error);
  size_ += bytes.size();
  HandOver();
}

void OwnedFile::HandOver() {
  constexpr std::uint64_t kStep = std::uint64_t{16} << 20;
  if (!writeBehind_ || size_ - handedOver_ < kStep) return;
  // Best effort: the writing starts, nothing waits for it; Sync reports what fails.
  (void)::sync_file_range(fd_, static_cast<off64_t>(handedOver_),
                          static_cast<off64_t>(size_ - handedOver_), SYNC_FILE_RANGE_WRITE);
  handedOver_ = size_;
}

bool OwnedFile::CopyFrom(SaveFile& source, std::uint64_t offset, std::uint64_t count) {
  auto* file = dynamic_cast<OwnedFile*>(&source);
  if (file == nullptr) return false;
  auto from = static_cast<loff_t>(offset);
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t n = ::copy_file_range(file->fd_, &from, fd_, nullptr,
                                        static_cast<std::size_t>(count - done), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Not offered here: the caller copies the bytes itself, from where this stopped.
      if (done == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                        errno == EOPNOTSUPP || errno == EBADF)) {
        return false;
      }
      throw CannotWriteError(shownName_, errno);
    }
    if (n == 0) throw WorkFileShortError(file->shownName_);
    done += static_cast<std::uint64_t>(n);
    size_ += static_cast<std::uint64_t>(n);
    HandOver();
  }
  return true;
}

std::size_t OwnedFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CannotReadError(shownName_, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool OwnedFile::StillNamed() const {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void OwnedFile::Sync() {
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    throw CannotWriteError(shownName_, errno);
  }
}

std::unique_ptr<OwnedFile> CreateUniqueFile(const std::string& folder, std::string_view stem,
                                            std::string shownName, int& error) {
  std::string path;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path = folder;
    path += stem;
    path += '-';
    path += RandomLetters();
    std::unique_ptr<OwnedFile> file =
        OwnedFile::Create(path, shownName.empty() ? path : shownName, error);
    if (file || error != EEXIST) return file;
  }
  return nullptr;
}

bool IsUniqueFileName(std::string_view name, std::string_view stem) {
  if (name.size() < stem.size() + 1 + kRandomLetters || name.substr(0, stem.size()) != stem ||
      name[stem.size()] != '-') {
    return false;
  }
  const std::string_view letters = name.substr(stem.size() + 1, kRandomLetters);
  if (!std::all_of(letters.begin(), letters.end(), IsLetterOrDigit)) return false;
  std::string_view rest = name.substr(stem.size() + 1 + kRandomLetters);
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest[0] != '_') return false;
  rest.remove_prefix(1);
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int RemoveDeadFiles(const std::string& folder, std::string_view stem) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  // To the nanosecond: a file made late in a second is not a second old when the next begins.
  const auto oldest = std::chrono::system_clock::now() - kDeadFileMinimumAge;
  const auto modified = [](const struct stat& st) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  };
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsUniqueFileName(name, stem)) continue;
    const std::string path = folder + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool candidate = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           st.st_uid == ::geteuid() && modified(st) < oldest &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat named {};
    if (candidate && ::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino && ::unlink(path.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace laytint
