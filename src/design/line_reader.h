#pragma once
// Streams a design file line by line through one large buffer; nothing of the file is kept
// beyond the buffer. A line ends at CR LF, at a lone CR or at a lone LF; a last line without
// a terminator is a line too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

class LineReader {
 public:
  // Throws LaytintError naming the path and the system error when the file cannot be opened.
  explicit LineReader(std::string path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its terminator; false at the end of the file. The view stays
  // valid until the next call. Throws LaytintError on a read error.
  bool Next(std::string_view& line);

  const std::string& Path() const { return path_; }
  std::uint64_t LineNumber() const { return lineNumber_; }  // of the line last returned
  std::uint64_t BytesConsumed() const { return consumed_; }
  std::uint64_t FileSize() const { return fileSize_; }

 private:
  bool Refill();
  std::size_t FindTerminator();

  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;    // one past the last valid byte in buffer_
  bool eof_ = false;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint64_t fileSize_ = 0;
  // Terminator search state: bit i of terminators_ is set when buffer_[blockBegin_ + i] is a
  // CR or an LF, for the bytes [blockBegin_, blockEnd_) already examined; bits of bytes before
  // begin_ are cleared as lines are taken. One examination of 64 bytes serves every line in it.
  std::size_t blockBegin_ = 0;
  std::size_t blockEnd_ = 0;
  std::uint64_t terminators_ = 0;
};

}  // namespace laytint
