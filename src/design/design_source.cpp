/*
 * Opens a design file once and records its stamp from fstat. A later CheckUnchanged takes the
 * stamp again and compares it with the recorded one. DesignSource::Opened attaches that open file,
 * so every reader of a load shares one descriptor. StampOf gives a stamp for a source in memory,
 * an opened source, or a source that is only a path.
 */
#include "design/design_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/errors.h"

namespace laytint {

namespace {

// Seconds and nanoseconds are folded into one count, so one comparison covers both.
FileStamp StampFrom(const struct stat& st) {
  constexpr std::int64_t kNsPerSecond = 1000000000;
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec};
}

}  // namespace

std::shared_ptr<const DesignFile> DesignFile::Open(const std::string& path) {
  int fd;
  // Non-blocking, so that a FIFO fails here instead of waiting for a writer for ever.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  // The open is retried only for EINTR; any other failure is thrown with its errno.
  if (fd < 0) throw CannotOpenError(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw CannotOpenError(path, error);
  }
  // The type is checked on the open descriptor, not on the path, so the file checked is the file
  // read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw CannotOpenError(path, EISDIR);
    throw NotARegularFileError(path);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::shared_ptr<const DesignFile>(new DesignFile(fd, path, StampFrom(st)));
}

DesignFile::~DesignFile() { ::close(fd_); }

void DesignFile::CheckUnchanged() const {
  struct stat st {};
  // A failed fstat is reported as a change too.
  if (::fstat(fd_, &st) != 0 || StampFrom(st) != stamp_) {
    throw ChangedWhileReadError(path_, stamp_.size);
  }
}

DesignSource DesignSource::Opened() const {
  if (bytes || file) return *this;
  DesignSource opened = *this;
  opened.file = DesignFile::Open(path);
  return opened;
}

void DesignSource::CheckUnchanged() const {
  if (file) file->CheckUnchanged();
}

std::optional<FileStamp> StampOf(const DesignSource& source) {
  // Only the size is filled in, so bytes in memory give an equal stamp every time.
  if (source.bytes) return FileStamp{0, 0, source.bytes->size(), 0};
  if (source.file) return source.file->Stamp();
  struct stat st {};
  // A source that is not yet opened is stamped through the path as it stands now.
  if (::stat(source.path.c_str(), &st) != 0) return std::nullopt;
  return StampFrom(st);
}

}  // namespace laytint
