#pragma once
// A canvas's stream on its way to a sink: the canvas appends to a buffer, which is handed over
// in pieces of about a set size, and what went through is counted, so that the canvas knows
// where in its stream it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/owned_file.h"

namespace laytint {

class BufferedSink {
 public:
  BufferedSink(ByteSink& sink, std::size_t flushBytes);

  // What is gathered; append to it, then call Gathered.
  std::string& Buffer() { return buffer_; }
  // Hands the buffer over once it has reached the piece size.
  void Gathered() {
    if (buffer_.size() >= flushBytes_) Flush();
  }
  // Hands what is gathered to the sink. When the sink throws, what was gathered is dropped.
  void Flush();
  // Past the buffer, which must be empty (Flush first): `bytes` written, or `count` bytes of
  // `source` from `offset` copied (false, nothing copied, where the sink cannot; see
  // ByteSink::CopyFrom).
  void WriteThrough(std::string_view bytes);
  bool CopyThrough(SaveFile& source, std::uint64_t offset, std::uint64_t count);
  // Bytes handed over or gathered: where the stream's next byte goes.
  std::uint64_t Bytes() const { return handedOver_ + buffer_.size(); }

 private:
  ByteSink& sink_;
  std::size_t flushBytes_;
  std::string buffer_;
  std::uint64_t handedOver_ = 0;
};

}  // namespace laytint
