#include "design/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/errors.h"

namespace laytint {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kBlockBytes = 64;  // bytes examined at once, one bit each

// Bit i set when bytes[i] is a CR or an LF, for the first `count` (at most 64) bytes.
std::uint64_t TerminatorBits(const char* bytes, std::size_t count) {
#if defined(__SSE2__)
  if (count == kBlockBytes) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (std::size_t part = 0; part < kBlockBytes / 16; ++part) {
      __m128i v;
      std::memcpy(&v, bytes + 16 * part, sizeof v);
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
              << (16 * part);
    }
    return bits;
  }
#endif
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') bits |= std::uint64_t{1} << i;
  }
  return bits;
}

}  // namespace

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
    // The examined bytes moved: examine them again from the start.
    blockBegin_ = blockEnd_ = 0;
    terminators_ = 0;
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

// The position of the first CR or LF at or after begin_, or end_ when the buffer holds none.
inline std::size_t LineReader::FindTerminator() {
  for (;;) {
    if (begin_ > blockBegin_) {
      const std::size_t taken = begin_ - blockBegin_;
      terminators_ = taken >= kBlockBytes ? 0 : terminators_ & (~std::uint64_t{0} << taken);
    }
    if (terminators_ != 0) {
      return blockBegin_ + static_cast<std::size_t>(std::countr_zero(terminators_));
    }
    if (blockEnd_ >= end_) return end_;
    blockBegin_ = std::max(blockEnd_, begin_);
    blockEnd_ = std::min(blockBegin_ + kBlockBytes, end_);
    terminators_ = TerminatorBits(buffer_.data() + blockBegin_, blockEnd_ - blockBegin_);
  }
}

bool LineReader::Next(std::string_view& line) {
  for (;;) {
    const std::size_t at = FindTerminator();
    if (at < end_) {
      if (buffer_[at] == '\r' && at + 1 == end_ && !eof_) {
        // A CR as the last byte of the buffer may still be followed by its LF. The refill
        // moves the bytes, so the terminator is looked up again, with eof_ known by then.
        Refill();
        continue;
      }
      const char* const bytes = buffer_.data();
      const std::size_t terminator =
          (bytes[at] == '\r' && at + 1 < end_ && bytes[at + 1] == '\n') ? 2 : 1;
      line = std::string_view(bytes + begin_, at - begin_);
      const std::size_t used = at - begin_ + terminator;
      begin_ += used;
      consumed_ += used;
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
