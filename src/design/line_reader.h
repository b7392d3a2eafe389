#pragma once
// Streams a design file line by line through one buffer of fixed size; nothing of the file is
// kept beyond the buffer. A line ends at CR LF, at a lone CR or at a lone LF; a last line
// without a terminator is a line too. A line longer than kMaxLineBytes is an error naming the
// file and the line: no design record is near that long, and memory stays bounded for any
// input. Only regular files are read (a FIFO or a device would never end, or block).
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_source.h"
#include "util/byte_scan.h"

namespace laytint {

class LineReader {
 public:
  // Bytes from the first byte of a line returned by Next that can always be read, even past
  // the line's end (where they hold unspecified bytes): lets a caller examine a short line in
  // whole words.
  static constexpr std::size_t kReadableBytes = 64;
  // The longest line read, without its terminator.
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  // Reads through the source's open file when it has one, else opens the file for itself.
  // Throws LaytintError naming the path and the system error when the file cannot be opened,
  // or when it is no regular file.
  explicit LineReader(const DesignSource& source);
  // Reads only the lines that begin at a byte offset in [begin, end) of the file: when `begin`
  // falls inside a line, or on the LF of a CR LF, the first line read is the next one. Each
  // line of a file belongs to exactly one of the ranges that a set of offsets cuts it into.
  // LineNumber and BytesConsumed count from the first line read.
  LineReader(const DesignSource& source, std::uint64_t begin,
             std::uint64_t end = std::numeric_limits<std::uint64_t>::max());
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its terminator; false at the end of the file (or of the range).
  // The view stays valid until the next call. Throws LaytintError on a read error, on a line
  // longer than kMaxLineBytes, and when the file ends before the size it had when opened, grows
  // beyond it, or is found written since it was opened when its end is reached (it changed
  // while it was read).
  bool Next(std::string_view& line);

  const std::string& Path() const { return path_; }
  std::uint64_t LineNumber() const { return lineNumber_; }  // of the line last returned
  std::uint64_t BytesConsumed() const { return bufferOffset_ + begin_ - firstLineOffset_; }
  std::uint64_t FileSize() const { return fileSize_; }
  // Byte offset in the file of the line last returned.
  std::uint64_t LineOffset() const { return bufferOffset_ + lineBegin_; }

 private:
  // Bytes examined at once for line ends, one bit each (LineEndBits64).
  static constexpr std::size_t kBlockBytes = kScanBlockBytes;

  bool NextSlow(std::string_view& line);
  bool Refill();
  std::size_t ReadSome(char* data, std::size_t size);
  [[noreturn]] void ThrowLineTooLong() const;
  void ExamineFrom(std::size_t position);
  void SetLimit();

  std::string path_;
  std::shared_ptr<const std::string> memory_;  // set: the bytes read instead of a file
  std::shared_ptr<const DesignFile> file_;     // else: the file, shared or of its own
  std::uint64_t readAt_ = 0;                   // next byte of the file (or memory_) to read
  std::vector<char> buffer_;   // the data, then kBlockBytes + kReadableBytes of zeros
  std::size_t begin_ = 0;      // first unread byte in buffer_
  std::size_t end_ = 0;        // one past the last valid byte in buffer_
  std::size_t lineBegin_ = 0;  // the line last returned
  // Lines that begin at or after this index of buffer_ are past the range's end.
  std::size_t limitInBuffer_ = std::numeric_limits<std::size_t>::max();
  bool eof_ = false;
  bool skipPartialLine_ = false;  // a range reader's first bytes may end a line of another range
  bool skipping_ = false;         // those bytes are being passed over: their length is no error
  std::uint64_t lineNumber_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint64_t bufferOffset_ = 0;     // file offset of buffer_[0]
  std::uint64_t firstLineOffset_ = 0;  // file offset of the first line read
  std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
  // Terminator search state: bit i of terminators_ is set when buffer_[blockBegin_ + i] is a
  // CR or an LF not yet taken, for the block of 64 bytes at blockBegin_. One examination of
  // 64 bytes serves every line in it. Bytes past end_ are zeros, so a block that the data
  // ends in shows only the data's terminators.
  std::size_t blockBegin_ = 0;
  std::uint64_t terminators_ = 0;
};

// The common case inline: the line ends in the examined data and is not the range's end.
inline bool LineReader::Next(std::string_view& line) {
  const char* const bytes = buffer_.data();
  std::uint64_t bits = terminators_;
  while (bits == 0) {
    if (blockBegin_ + kBlockBytes >= end_) return NextSlow(line);
    blockBegin_ += kBlockBytes;
    bits = LineEndBits64(bytes + blockBegin_);
    // Only the LF of a CR LF that ended the block before can lie before begin_.
    if (begin_ > blockBegin_) bits &= ~std::uint64_t{0} << (begin_ - blockBegin_);
  }
  const std::size_t at = blockBegin_ + static_cast<std::size_t>(std::countr_zero(bits));
  std::size_t next = at + 1;
  if (bytes[at] == '\r') {
    // A CR as the last byte read may still be followed by its LF. (Past end_ lie zeros.)
    if (next == end_ && !eof_) return NextSlow(line);
    if (bytes[next] == '\n') ++next;
  }
  if (begin_ >= limitInBuffer_) return false;
  if (at - begin_ > kMaxLineBytes && !skipping_) ThrowLineTooLong();
  line = std::string_view(bytes + begin_, at - begin_);
  lineBegin_ = begin_;
  begin_ = next;
  // Clear the bits of the terminator taken (both of a CR LF when both lie in this block).
  const std::size_t taken = next - blockBegin_;
  terminators_ = taken >= kBlockBytes ? 0 : bits & (~std::uint64_t{0} << taken);
  ++lineNumber_;
  return true;
}

}  // namespace laytint
