#include "design/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/errors.h"

namespace laytint {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Past the range's end only the rest of its last line is needed: read that in small pieces.
constexpr std::size_t kReadPastLimit = std::size_t{1} << 14;

}  // namespace

// Zeros after the data: a whole block can be examined where the data ends, and a line can be
// read in whole words.
static constexpr std::size_t kPadding = 128;
static_assert(kPadding >= 64 + LineReader::kReadableBytes - 1);

LineReader::LineReader(std::string path) : LineReader(std::move(path), 0) {}

LineReader::LineReader(std::string path, std::uint64_t begin, std::uint64_t end)
    : path_(std::move(path)), buffer_(kBufferSize + kPadding, '\0'), limit_(end) {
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
  if (begin > 0) {
    // Reading starts one byte early: whether `begin` starts a line depends on the byte before.
    bufferOffset_ = begin - 1;
    skipPartialLine_ = true;
    if (::lseek(fd_, static_cast<off_t>(bufferOffset_), SEEK_SET) < 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      ThrowFileError("cannot read", path_, error);
    }
  }
  firstLineOffset_ = bufferOffset_;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, static_cast<off_t>(bufferOffset_), 0, POSIX_FADV_SEQUENTIAL);
#endif
  SetLimit();
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::SetLimit() {
  limitInBuffer_ = limit_ <= bufferOffset_ ? 0
                   : limit_ - bufferOffset_ > std::numeric_limits<std::size_t>::max()
                       ? std::numeric_limits<std::size_t>::max()
                       : static_cast<std::size_t>(limit_ - bufferOffset_);
}

void LineReader::ExamineFrom(std::size_t position) {
  blockBegin_ = position;
  terminators_ = TerminatorBits(buffer_.data() + position);
}

bool LineReader::Refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    bufferOffset_ += begin_;
    lineBegin_ = lineBegin_ >= begin_ ? lineBegin_ - begin_ : 0;
    begin_ = 0;
    SetLimit();
  }
  std::size_t capacity = buffer_.size() - kPadding;
  if (end_ == capacity) {  // a line longer than the buffer
    capacity *= 2;
    buffer_.resize(capacity + kPadding);
  }
  std::size_t wanted = capacity - end_;
  const std::uint64_t position = bufferOffset_ + end_;
  if (position < limit_) {
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, limit_ - position));
  } else {
    wanted = std::min(wanted, kReadPastLimit);
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("cannot read", path_, errno);
    }
    if (n == 0) {
      eof_ = true;
      std::memset(buffer_.data() + end_, 0, kPadding);  // the bytes moved left stale ones
      ExamineFrom(begin_);
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    std::memset(buffer_.data() + end_, 0, kPadding);
    ExamineFrom(begin_);
    return true;
  }
}

bool LineReader::NextSlow(std::string_view& line) {
  if (skipPartialLine_) {
    // The bytes up to the first terminator end a line that began before the range. (A CR LF's
    // LF right at the start ends an empty "line" here.)
    skipPartialLine_ = false;
    std::string_view partial;
    const bool any = Next(partial);
    lineNumber_ = 0;
    firstLineOffset_ = bufferOffset_ + begin_;
    if (!any) return false;
  }
  const char* bytes = buffer_.data();
  for (;;) {
    std::uint64_t bits = terminators_;
    while (bits == 0 && blockBegin_ + kBlockBytes < end_) {
      blockBegin_ += kBlockBytes;
      bits = TerminatorBits(bytes + blockBegin_);
      if (begin_ > blockBegin_) bits &= ~std::uint64_t{0} << (begin_ - blockBegin_);
    }
    terminators_ = bits;
    if (bits != 0) {
      const std::size_t at = blockBegin_ + static_cast<std::size_t>(std::countr_zero(bits));
      // Unless it is a CR as the last byte read, which may still be followed by its LF, the
      // line is there to take.
      if (!(bytes[at] == '\r' && at + 1 == end_ && !eof_)) return Next(line);
    } else if (eof_) {
      if (begin_ == end_ || begin_ >= limitInBuffer_) return false;
      line = std::string_view(bytes + begin_, end_ - begin_);  // the last line, unterminated
      lineBegin_ = begin_;
      begin_ = end_;
      ExamineFrom(end_);
      ++lineNumber_;
      return true;
    }
    // The refill moves the bytes; the terminator is looked up again, with eof_ known by then.
    Refill();
    bytes = buffer_.data();
  }
}

}  // namespace laytint
