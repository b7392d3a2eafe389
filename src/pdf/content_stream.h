#pragma once
// A buffered writer of CR LF-terminated lines to a byte sink (a file of the save, or memory);
// counts the bytes written.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/owned_file.h"

namespace laytint {

class ContentStream {
 public:
  explicit ContentStream(ByteSink& sink);
  // Hands on what is buffered; never throws (a stream abandoned by a failed save).
  ~ContentStream();
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // `text` followed by CR LF.
  void WriteLine(std::string_view text);
  // Raw bytes, no terminator.
  void WriteRaw(std::string_view bytes);
  std::uint64_t BytesWritten() const { return written_; }
  // Hands every buffered byte to the sink; throws LaytintError naming the file (disk full and
  // the like). Nothing may be written after it.
  void Close();

 private:
  void Flush();

  ByteSink* sink_;  // null once closed
  std::string buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace laytint
