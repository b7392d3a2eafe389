#include "pdf/content_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/errors.h"

namespace laytint {

namespace {

// Large enough that a save of a big design makes few system calls.
constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
constexpr std::string_view kLineEnd = "\r\n";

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

}  // namespace

ContentStream::ContentStream(std::string path, bool overwrite) : path_(std::move(path)) {
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  do {
    fd_ = ::open(path_.c_str(), mode, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) ThrowFileError("cannot create", path_, errno);
  buffer_.reserve(kBufferSize);
}

ContentStream::~ContentStream() {
  if (fd_ < 0) return;
  // Best effort only: a stream still open here is being abandoned by a failed save, whose
  // files are removed anyway.
  (void)WriteAll(fd_, buffer_.data(), buffer_.size());
  ::close(fd_);
}

void ContentStream::WriteLine(std::string_view text) {
  if (buffer_.size() + text.size() + kLineEnd.size() > kBufferSize) {
    Flush();
    if (text.size() + kLineEnd.size() > kBufferSize) {
      WriteRaw(text);
      WriteRaw(kLineEnd);
      return;
    }
  }
  buffer_.append(text);
  buffer_.append(kLineEnd);
  written_ += text.size() + kLineEnd.size();
}

void ContentStream::WriteRaw(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() > kBufferSize) {
      if (fd_ < 0) ThrowFileError("cannot write", path_, EBADF);
      const int error = WriteAll(fd_, bytes.data(), bytes.size());
      if (error != 0) ThrowFileError("cannot write", path_, error);
      written_ += bytes.size();
      return;
    }
  }
  buffer_.append(bytes);
  written_ += bytes.size();
}

void ContentStream::Flush() {
  if (buffer_.empty()) return;
  if (fd_ < 0) ThrowFileError("cannot write", path_, EBADF);
  const int error = WriteAll(fd_, buffer_.data(), buffer_.size());
  // The buffer is dropped either way: after a failure the stream is abandoned.
  buffer_.clear();
  if (error != 0) ThrowFileError("cannot write", path_, error);
}

void ContentStream::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  // Some file systems report a full disk or an I/O error only when the file is closed.
  if (::close(fd) != 0 && errno != EINTR) ThrowFileError("cannot write", path_, errno);
}

}  // namespace laytint
