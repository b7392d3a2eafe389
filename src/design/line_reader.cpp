#include "design/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/errors.h"

namespace laytint {

namespace {

// The longest line with its CR LF: a buffer that is full without a line end holds a line too
// long.
constexpr std::size_t kBufferSize = LineReader::kMaxLineBytes + 2;
// The buffer starts this small, to stay in the processor's cache while it is read and examined;
// it grows only for a line longer than it.
constexpr std::size_t kFirstBufferSize = std::size_t{128} << 10;
// The buffer of a small file: its size and its last line end, but never less than this.
constexpr std::uint64_t kSmallestBuffer = 4096;
// Past the range's end only the rest of its last line is needed: read that in small pieces.
constexpr std::size_t kReadPastLimit = std::size_t{1} << 14;

}  // namespace

// Zeros after the data: a whole block can be examined where the data ends, and a line can be
// read in whole words.
static constexpr std::size_t kPadding = 128;
static_assert(kPadding >= kScanBlockBytes + LineReader::kReadableBytes - 1);

LineReader::LineReader(const DesignSource& source) : LineReader(source, 0) {}

LineReader::LineReader(const DesignSource& source, std::uint64_t begin, std::uint64_t end)
    : path_(source.path),
      memory_(source.bytes),
      file_(source.file),
      limit_(end) {
  if (memory_) {
    fileSize_ = memory_->size();
  } else {
    // A reader of its own opens the file for itself; the readers of a load or a save share
    // the one the load or save opened.
    if (!file_) file_ = DesignFile::Open(path_);
    fileSize_ = file_->Stamp().size;
  }
  // A small design takes a small buffer: a file that grows past its size while read fails
  // before it could fill the buffer with one line.
  buffer_.assign(static_cast<std::size_t>(std::min<std::uint64_t>(
                     kFirstBufferSize, std::max<std::uint64_t>(fileSize_ + 2, kSmallestBuffer))) +
                     kPadding,
                 '\0');
  if (begin > 0) {
    // Reading starts one byte early: whether `begin` starts a line depends on the byte before.
    bufferOffset_ = begin - 1;
    skipPartialLine_ = true;
  }
  readAt_ = bufferOffset_;
  firstLineOffset_ = bufferOffset_;
#ifdef POSIX_FADV_SEQUENTIAL
  if (file_) {
    ::posix_fadvise(file_->Descriptor(), static_cast<off_t>(bufferOffset_), 0,
                    POSIX_FADV_SEQUENTIAL);
  }
#endif
  SetLimit();
}

LineReader::~LineReader() = default;

void LineReader::SetLimit() {
  limitInBuffer_ = limit_ <= bufferOffset_ ? 0
                   : limit_ - bufferOffset_ > std::numeric_limits<std::size_t>::max()
                       ? std::numeric_limits<std::size_t>::max()
                       : static_cast<std::size_t>(limit_ - bufferOffset_);
}

void LineReader::ExamineFrom(std::size_t position) {
  blockBegin_ = position;
  terminators_ = LineEndBits64(buffer_.data() + position);
}

void LineReader::ThrowLineTooLong() const { throw LineTooLongError(path_, lineNumber_ + 1, kMaxLineBytes); }

std::size_t LineReader::ReadSome(char* data, std::size_t size) {
  if (memory_) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(size, memory_->size() - std::min<std::uint64_t>(readAt_, memory_->size())));
    if (n > 0) std::memcpy(data, memory_->data() + readAt_, n);
    readAt_ += n;
    return n;
  }
  // By offset: the descriptor is shared with other readers, on other threads too.
  for (;;) {
    const ssize_t n = ::pread(file_->Descriptor(), data, size, static_cast<off_t>(readAt_));
    if (n >= 0) {
      readAt_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) throw CannotReadError(path_, errno);
  }
}

bool LineReader::Refill() {
  if (eof_) return false;
  // Where the search for a line end goes on: the bytes before it hold none not yet taken, so
  // a long line is examined once, not again after every read (time stays linear in its length).
  std::size_t resume = std::max(blockBegin_, begin_);
  std::size_t capacity = buffer_.size() - kPadding;
  if (begin_ == 0 && end_ == capacity && capacity < kBufferSize) {
    // A line longer than the buffer: room for the longest there can be.
    capacity = std::min(kBufferSize, capacity * 8);
    buffer_.resize(capacity + kPadding);
  } else if (begin_ == 0 && end_ == capacity) {
    if (!skipping_) ThrowLineTooLong();
    // The end of a line that began in another range, which reports it if it is too long:
    // what is read of it is dropped.
    begin_ = end_;
    resume = end_;
  }
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    bufferOffset_ += begin_;
    lineBegin_ = lineBegin_ >= begin_ ? lineBegin_ - begin_ : 0;
    resume -= begin_;
    begin_ = 0;
    SetLimit();
  }
  std::size_t wanted = capacity - end_;
  const std::uint64_t position = bufferOffset_ + end_;
  if (position < limit_) {
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, limit_ - position));
  } else {
    wanted = std::min(wanted, kReadPastLimit);
  }
  const std::size_t n = ReadSome(buffer_.data() + end_, wanted);
  end_ += n;
  std::memset(buffer_.data() + end_, 0, kPadding);  // the bytes moved left stale ones
  const std::uint64_t read = bufferOffset_ + end_;
  // A file that ends early, or goes on past its size, changed while it was read: what was read
  // of it is no drawing of any one version of it.
  if ((n == 0 && read < fileSize_) || read > fileSize_) throw ChangedWhileReadError(path_, fileSize_);
  ExamineFrom(resume);
  if (n == 0) {
    eof_ = true;
    if (file_) file_->CheckUnchanged();
    return false;
  }
  return true;
}

bool LineReader::NextSlow(std::string_view& line) {
  if (skipPartialLine_) {
    // The bytes up to the first terminator end a line that began before the range. (A CR LF's
    // LF right at the start ends an empty "line" here.)
    skipPartialLine_ = false;
    std::string_view partial;
    skipping_ = true;
    const bool any = Next(partial);
    skipping_ = false;
    lineNumber_ = 0;
    firstLineOffset_ = bufferOffset_ + begin_;
    if (!any) return false;
  }
  const char* bytes = buffer_.data();
  for (;;) {
    std::uint64_t bits = terminators_;
    while (bits == 0 && blockBegin_ + kBlockBytes < end_) {
      blockBegin_ += kBlockBytes;
      bits = LineEndBits64(bytes + blockBegin_);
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
      if (end_ - begin_ > kMaxLineBytes && !skipping_) ThrowLineTooLong();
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
