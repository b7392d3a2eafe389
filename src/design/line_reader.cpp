#include "design/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/errors.h"

namespace laytint {

namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
}

LineReader::LineReader(std::string path) : path_(std::move(path)), buffer_(kBufferSize) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowFileError("cannot open", path_, errno);
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      ThrowFileError("cannot open", path_, EISDIR);
    }
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("cannot read", path_, errno);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool LineReader::Next(std::string_view& line) {
  for (;;) {
    const char* const base = buffer_.data();
    const char* const start = base + begin_;
    const std::size_t avail = end_ - begin_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    const std::size_t span = lf ? static_cast<std::size_t>(lf - start) : avail;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', span));
    if (cr) {
      // A CR as the last byte of the buffer may still be followed by its LF.
      if (cr + 1 == base + end_ && !eof_) {
        if (Refill()) continue;
      }
      const char* const after = buffer_.data() + end_;
      const char* const crNow = buffer_.data() + begin_ + (cr - start);
      std::size_t terminator = (crNow + 1 < after && crNow[1] == '\n') ? 2 : 1;
      line = std::string_view(buffer_.data() + begin_, static_cast<std::size_t>(crNow - (buffer_.data() + begin_)));
      const std::size_t used = line.size() + terminator;
      begin_ += used;
      consumed_ += used;
      ++lineNumber_;
      return true;
    }
    if (lf) {
      line = std::string_view(start, span);
      begin_ += span + 1;
      consumed_ += span + 1;
      ++lineNumber_;
      return true;
    }
    if (!Refill()) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      consumed_ += end_ - begin_;
      begin_ = end_;
      ++lineNumber_;
      return true;
    }
  }
}

}  // namespace laytint
