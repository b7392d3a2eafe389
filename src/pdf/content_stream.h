#pragma once
// A buffered writer of CR LF-terminated lines to a byte sink (a file of the save, or memory);
// counts the bytes written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "util/owned_file.h"

namespace laytint {

class ContentStream {
 public:
  // The most the stream buffers: large enough that a save of a big design makes few system
  // calls. Also the most one ReserveLines may ask for.
  static constexpr std::size_t kBufferSize = std::size_t{256} * 1024;

  // `bufferLimit`: what the buffer grows to (a reservation larger than it still fits); streams
  // of which a save has many take a smaller one, so that memory stays bounded.
  explicit ContentStream(ByteSink& sink, std::size_t bufferLimit = kBufferSize);
  // Hands on what is buffered; never throws (a stream abandoned by a failed save).
  ~ContentStream();
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // `text` followed by CR LF.
  void WriteLine(std::string_view text);
  // Raw bytes, no terminator.
  void WriteRaw(std::string_view bytes);

  // Room for up to `maxBytes` (at most kBufferSize) bytes of lines, written in place at the
  // pointer returned and taken by CommitLines with the end of what was written. Nothing else may
  // be written in between. The lines of one drawing call go into the buffer this way in one go.
  char* ReserveLines(std::size_t maxBytes) {
    if (capacity_ - size_ < maxBytes) MakeRoom(maxBytes);
    return buffer_.get() + size_;
  }
  void CommitLines(const char* end) {
    const auto count = static_cast<std::size_t>(end - (buffer_.get() + size_));
    size_ += count;
    written_ += count;
  }

  // `count` bytes of `source` from `offset`, copied by the kernel where the sink offers it
  // (ByteSink::CopyFrom); false, with nothing written, where it does not.
  bool CopyFrom(SaveFile& source, std::uint64_t offset, std::uint64_t count);

  std::uint64_t BytesWritten() const { return written_; }
  // Hands every buffered byte to the sink; throws LaytintError naming the file (disk full and
  // the like). Nothing may be written after it.
  void Close();

 private:
  void MakeRoom(std::size_t maxBytes);
  void Flush();

  ByteSink* sink_;  // null once closed
  std::unique_ptr<char[]> buffer_;
  std::size_t limit_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace laytint
