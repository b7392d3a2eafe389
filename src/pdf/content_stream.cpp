#include "pdf/content_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "util/errors.h"

namespace laytint {

namespace {

// The first buffer: a stream that draws little (a segment of a pass with few records) takes
// little memory.
constexpr std::size_t kFirstBufferSize = std::size_t{4} * 1024;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

ContentStream::ContentStream(ByteSink& sink, std::size_t bufferLimit)
    : sink_(&sink), limit_(std::clamp(bufferLimit, kFirstBufferSize, kBufferSize)) {}

ContentStream::~ContentStream() {
  if (sink_ == nullptr) return;
  try {
    Flush();
  } catch (...) {
    // The save that abandons the stream reports its own failure and removes its files.
  }
}

void ContentStream::WriteLine(std::string_view text) {
  if (text.size() + kLineEnd.size() > kBufferSize) {
    WriteRaw(text);
    WriteRaw(kLineEnd);
    return;
  }
  char* out = ReserveLines(text.size() + kLineEnd.size());
  std::memcpy(out, text.data(), text.size());
  std::memcpy(out + text.size(), kLineEnd.data(), kLineEnd.size());
  CommitLines(out + text.size() + kLineEnd.size());
}

void ContentStream::WriteRaw(std::string_view bytes) {
  if (bytes.size() > kBufferSize) {
    // Past the buffer, straight to the sink.
    Flush();
    if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
    sink_->Write(bytes);
    written_ += bytes.size();
    return;
  }
  char* out = ReserveLines(bytes.size());
  std::memcpy(out, bytes.data(), bytes.size());
  CommitLines(out + bytes.size());
}

// The buffer grows as lines come, doubling up to its limit (or the reservation, if larger); a
// full one is handed on first.
void ContentStream::MakeRoom(std::size_t maxBytes) {
  if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
  if (maxBytes > kBufferSize) throw std::logic_error("content stream reservation too large");
  const std::size_t limit = std::max(limit_, maxBytes);
  if (capacity_ < limit) {
    const std::size_t capacity =
        std::min(limit, std::max({2 * capacity_, size_ + maxBytes, kFirstBufferSize}));
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }
  if (capacity_ - size_ < maxBytes) Flush();
}

void ContentStream::Flush() {
  if (size_ == 0) return;
  if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
  // The buffer is dropped either way: after a failure the stream is abandoned.
  const std::size_t size = size_;
  size_ = 0;
  sink_->Write(std::string_view(buffer_.get(), size));
}

bool ContentStream::CopyFrom(SaveFile& source, std::uint64_t offset, std::uint64_t count) {
  if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
  Flush();
  if (!sink_->CopyFrom(source, offset, count)) return false;
  written_ += count;
  return true;
}

void ContentStream::Close() {
  if (sink_ == nullptr) return;
  Flush();
  sink_ = nullptr;
}

}  // namespace laytint
