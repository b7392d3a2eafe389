#include "draw/save_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "util/errors.h"

namespace laytint {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on symlinks in a path

// The longest pause between two asks for the turn at the rename (see FolderTurn): a turn takes
// a few system calls, and a waiting save answers an interrupt within this.
constexpr auto kLongestTurnPause = std::chrono::milliseconds(16);

constexpr std::size_t kStreamCopyBytes = std::size_t{1} << 20;

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

const char* FolderName(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// A descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Whether others than the folder's owner may make names in it. The kernel's protected-symlinks
// rule looks at sticky world-writable folders only; a group-writable one counts here too,
// because a link that a colleague of the group put there would make a save replace a file of
// the user's own that the user never named, just as a stranger's link in /tmp would.
bool OthersMayWrite(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// `outputPath` with its symlinks followed to the file they finally name (which need not
// exist). A link is followed as the kernel's protected-symlinks rule would follow it (whatever
// that rule is set to on this machine): in a folder that others may write to, only a link of
// this user or of the folder's owner; any other is refused. The link's owner and its text are
// read through one descriptor of the link, opened in the folder whose mode was read, so that a
// link swapped in between is never taken for the one checked.
std::string FollowLinks(const std::string& outputPath) {
  std::string path = outputPath;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    const std::string folder = FolderOf(path);
    const Descriptor folderFd(::open(FolderName(folder), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0) return path;  // the save's own creation reports it
    const Descriptor link(
        ::openat(folderFd.Get(), NameOf(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (link.Get() < 0 || ::fstat(link.Get(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    struct stat folderSt {};
    if (::fstat(folderFd.Get(), &folderSt) != 0) return path;
    if (OthersMayWrite(folderSt) && st.st_uid != ::geteuid() && st.st_uid != folderSt.st_uid) {
      throw ForeignLinkError(outputPath, path, st.st_uid);
    }
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlinkat(link.Get(), "", target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : folder + target;
  }
  throw CannotCreateError(outputPath, ELOOP);
}

// Refuses an output that is there and no regular file: a rename would put the document in the
// place of a FIFO, a device or a folder. A symlink standing there now is replaced (never
// written through); a name that is not there is made.
void RefuseSpecialFile(const std::string& outputPath, const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    throw NotARegularOutputError(outputPath, st.st_mode & S_IFMT);
  }
}

// The saves of laytint into one folder take turns for the last step of each (the check of the
// temporary file, the rename and the check of what then stands at the name): another save's
// rename between this one's rename and its check would pass for a swap of the temporary file.
// The turn is an flock on the folder. A save waits for it however long the others take (under
// load, eight saves of one folder may each wait seconds): going on without it would take
// another's rename for a swap of its own temporary file. The turn is asked for again and again,
// with pauses, calling `whileWaiting` between the asks, so that an interrupt (which that
// throws) ends the wait; a blocking flock would sit through it.
class FolderTurn {
 public:
  FolderTurn(const std::string& folder, const std::function<void()>& whileWaiting)
      : fd_(::open(FolderName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_.Get() < 0) return;  // a folder this user may not read: no turns to take
    auto pause = std::chrono::milliseconds(1);
    bool waited = false;
    while (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return;  // no locks on this file system: no turns to take
      if (whileWaiting) whileWaiting();
      waited = true;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, kLongestTurnPause);
    }
    // An interrupt that came during the last pause is honoured before the rename too.
    if (waited && whileWaiting) whileWaiting();
  }

 private:
  Descriptor fd_;  // the turn ends as it closes
};

long LongestName(const std::string& folder) {
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? longest : NAME_MAX;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // best effort: some file systems refuse to sync a folder
  ::close(fd);
}

bool FolderTakesNoFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::unique_ptr<SaveFile> WorkFiles::Create() {
  int error = 0;
  if (firstWorkFile_.empty()) {
    std::string folder = folder_;
    std::unique_ptr<OwnedFile> file = CreateUniqueFile(folder, kWorkFileStem, {}, error);
    // A design on read-only media: the second folder takes the work files.
    if (!file && FolderTakesNoFile(error) && fallback_ != folder_) {
      folder = fallback_;
      file = CreateUniqueFile(folder, kWorkFileStem, {}, error);
    }
    if (!file) {
      throw CannotCreateWorkFileInError(folder.empty() ? "." : folder, error);
    }
    firstWorkFile_ = file->Path();
    return file;
  }
  for (;;) {
    const std::string path = firstWorkFile_ + "_" + std::to_string(nextSegment_++);
    std::unique_ptr<OwnedFile> file = OwnedFile::Create(path, path, error);
    if (file) return file;
    if (error != EEXIST) throw CannotCreateWorkFileError(path, error);
  }
}

DiskSaveFiles::DiskSaveFiles(std::string designFolder, std::string outputPath)
    : designFolder_(std::move(designFolder)),
      outputPath_(std::move(outputPath)),
      target_(FollowLinks(outputPath_)),
      outputFolder_(FolderOf(target_)),
      workFiles_(designFolder_, outputFolder_) {
  if (static_cast<long>(NameOf(target_).size()) > LongestName(outputFolder_)) {
    throw CannotCreateError(outputPath_, ENAMETOOLONG);
  }
  RefuseSpecialFile(outputPath_, target_);
  RemoveDeadFiles(designFolder_, kWorkFileStem);
  if (outputFolder_ != designFolder_) RemoveDeadFiles(outputFolder_, kWorkFileStem);
  RemoveDeadFiles(outputFolder_, kOutputTemporaryStem);
}

OutputPlace DiskSaveFiles::CheckOutput(const std::string& outputPath) {
  const std::string target = FollowLinks(outputPath);
  const std::string folder = FolderOf(target);
  struct stat folderSt {};
  if (::stat(FolderName(folder), &folderSt) != 0) throw CannotCreateError(outputPath, errno);
  if (!S_ISDIR(folderSt.st_mode)) throw CannotCreateError(outputPath, ENOTDIR);
  if (static_cast<long>(NameOf(target).size()) > LongestName(folder)) {
    throw CannotCreateError(outputPath, ENAMETOOLONG);
  }
  RefuseSpecialFile(outputPath, target);
  return OutputPlace{static_cast<std::uint64_t>(folderSt.st_dev),
                     static_cast<std::uint64_t>(folderSt.st_ino), NameOf(target)};
}

std::unique_ptr<SaveFile> DiskSaveFiles::CreateWorkFile() { return workFiles_.Create(); }

std::unique_ptr<SaveFile> DiskSaveFiles::CreateOutput() {
  int error = 0;
  std::unique_ptr<OwnedFile> file =
      CreateUniqueFile(outputFolder_, kOutputTemporaryStem, outputPath_, error);
  if (!file) throw CannotCreateError(outputPath_, error);
  file->WriteBehind();
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The replaced file's permissions stay, from before the first byte is written: a private
    // 0600 output stays private.
    (void)::fchmod(file->Descriptor(), old.st_mode & 07777);
  }
  return file;
}

void DiskSaveFiles::Store(SaveFile& output) { dynamic_cast<OwnedFile&>(output).Sync(); }

void DiskSaveFiles::Commit(SaveFile& output, const std::function<void()>& beforeRename) {
  auto& file = dynamic_cast<OwnedFile&>(output);
  file.Sync();
  if (beforeRename) beforeRename();
  {
    const FolderTurn turn(outputFolder_, beforeRename);
    if (!file.StillNamed()) throw OutputReplacedError(outputPath_);
    // A FIFO or a device put at the name since the save began is left alone too.
    RefuseSpecialFile(outputPath_, target_);
    if (::rename(file.Path().c_str(), target_.c_str()) != 0) {
      throw CannotWriteError(outputPath_, errno);
    }
    // The name may have been swapped for something else between the check and the rename:
    // then that is what now stands at the output's place. A symlink there is removed (it is
    // never to be written through), and the save fails.
    struct stat placed {};
    struct stat own {};
    if (::lstat(target_.c_str(), &placed) != 0 || ::fstat(file.Descriptor(), &own) != 0 ||
        placed.st_dev != own.st_dev || placed.st_ino != own.st_ino) {
      if (S_ISLNK(placed.st_mode)) ::unlink(target_.c_str());
      throw OutputReplacedError(outputPath_);
    }
    file.Keep();
  }
  SyncFolder(outputFolder_);
}

namespace {

// $TMPDIR when it names a folder, else /tmp; with its trailing "/".
std::string TemporaryFolder() {
  const char* set = std::getenv("TMPDIR");
  std::string folder = set != nullptr && *set != '\0' ? set : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Writes all of `size` bytes to `fd`, going on after interrupted and partial writes, and
// waiting where the descriptor is one that does not block. Returns 0 or the errno.
int WriteAllTo(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd writable{fd, POLLOUT, 0};
        (void)::poll(&writable, 1, -1);
        continue;
      }
      return errno;
    }
    if (n == 0) return EIO;  // no progress: report rather than spin
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

StreamSaveFiles::StreamSaveFiles(std::string designFolder, int descriptor)
    : designFolder_(std::move(designFolder)),
      temporaryFolder_(TemporaryFolder()),
      descriptor_(descriptor),
      workFiles_(designFolder_, temporaryFolder_) {
  RemoveDeadFiles(designFolder_, kWorkFileStem);
  RemoveDeadFiles(designFolder_, kOutputTemporaryStem);
}

std::unique_ptr<SaveFile> StreamSaveFiles::CreateWorkFile() { return workFiles_.Create(); }

std::unique_ptr<SaveFile> StreamSaveFiles::CreateOutput() {
  int error = 0;
  std::string folder = designFolder_;
  // Named by its own path in messages: a full disk is the work file's, not the stream's.
  std::unique_ptr<OwnedFile> file = CreateUniqueFile(folder, kOutputTemporaryStem, {}, error);
  if (!file && FolderTakesNoFile(error)) {
    folder = temporaryFolder_;
    file = CreateUniqueFile(folder, kOutputTemporaryStem, {}, error);
  }
  if (!file) throw CannotCreateWorkFileInError(folder.empty() ? "." : folder, error);
  return file;
}

void StreamSaveFiles::Commit(SaveFile& output, const std::function<void()>& beforeRename) {
  if (beforeRename) beforeRename();
  // From here on the document goes out whole: nothing that comes later stops the copy halfway.
  std::string buffer(kStreamCopyBytes, '\0');
  for (std::uint64_t at = 0; at < output.Size();) {
    const std::size_t n = output.ReadAt(at, buffer.data(), buffer.size());
    if (n == 0) throw WorkFileShortError(output.ShownName());
    const int error = WriteAllTo(descriptor_, buffer.data(), n);
    if (error != 0) throw CannotWriteStandardOutputError(error);
    at += n;
  }
}

class JointCommit::Member final : public SaveFiles {
 public:
  Member(JointCommit& joint, SaveFiles& files) : joint_(joint), files_(files) {}
  std::unique_ptr<SaveFile> CreateWorkFile() override { return files_.CreateWorkFile(); }
  std::unique_ptr<SaveFile> CreateOutput() override { return files_.CreateOutput(); }
  void Store(SaveFile& output) override { files_.Store(output); }
  void Commit(SaveFile& output, const std::function<void()>& beforeRename) override {
    files_.Store(output);
    if (beforeRename) beforeRename();
    joint_.ready_.push_back(Ready{&files_, &output});
  }

 private:
  JointCommit& joint_;
  SaveFiles& files_;
};

JointCommit::JointCommit() = default;
JointCommit::~JointCommit() = default;

SaveFiles& JointCommit::Add(SaveFiles& files) {
  return *members_.emplace_back(std::make_unique<Member>(*this, files));
}

void JointCommit::CommitAll() {
  for (std::size_t i = 0; i < ready_.size(); ++i) {
    try {
      ready_[i].files->Commit(*ready_[i].output, {});
    } catch (const LaytintError& error) {
      if (i == 0) throw;
      std::vector<std::string> written;
      std::vector<std::string> notWritten;
      for (std::size_t j = 0; j < ready_.size(); ++j) {
        (j < i ? written : notWritten).push_back(ready_[j].output->ShownName());
      }
      throw PagesPartlyWrittenError(error, written, notWritten);
    }
  }
}

std::unique_ptr<SaveFile> MemorySaveFiles::CreateWorkFile() {
  return std::make_unique<MemoryFile>("work file");
}

std::unique_ptr<SaveFile> MemorySaveFiles::CreateOutput() {
  return std::make_unique<MemoryFile>("output");
}

void MemorySaveFiles::Commit(SaveFile& output, const std::function<void()>& beforeRename) {
  if (beforeRename) beforeRename();
  output_ = dynamic_cast<MemoryFile&>(output).TakeBytes();
}

}  // namespace laytint
