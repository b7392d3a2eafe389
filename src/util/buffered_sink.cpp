#include "util/buffered_sink.h"

namespace laytint {

namespace {

// Room beyond a piece for the element or operation that takes the buffer past it.
constexpr std::size_t kSpareBytes = 4096;

}  // namespace

BufferedSink::BufferedSink(ByteSink& sink, std::size_t flushBytes)
    : sink_(sink), flushBytes_(flushBytes) {
  buffer_.reserve(flushBytes_ + kSpareBytes);
}

void BufferedSink::Flush() {
  if (buffer_.empty()) return;
  try {
    sink_.Write(buffer_);
  } catch (...) {
    buffer_.clear();
    throw;
  }
  handedOver_ += buffer_.size();
  buffer_.clear();
}

void BufferedSink::WriteThrough(std::string_view bytes) {
  sink_.Write(bytes);
  handedOver_ += bytes.size();
}

bool BufferedSink::CopyThrough(SaveFile& source, std::uint64_t offset, std::uint64_t count) {
  if (!sink_.CopyFrom(source, offset, count)) return false;
  handedOver_ += count;
  return true;
}

}  // namespace laytint
