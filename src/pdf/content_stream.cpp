#include "pdf/content_stream.h"

#include <stdexcept>

#include "util/errors.h"

namespace laytint {

namespace {

// Large enough that a save of a big design makes few system calls.
constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// The buffer grows as lines come, up to kBufferSize: a stream that draws little (a segment of a
// pass with few records) takes little memory.
ContentStream::ContentStream(ByteSink& sink) : sink_(&sink) {}

ContentStream::~ContentStream() {
  if (sink_ == nullptr) return;
  try {
    Flush();
  } catch (...) {
    // The save that abandons the stream reports its own failure and removes its files.
  }
}

void ContentStream::WriteLine(std::string_view text) {
  if (buffer_.size() + text.size() + kLineEnd.size() > kBufferSize) {
    Flush();
    if (text.size() + kLineEnd.size() > kBufferSize) {
      WriteRaw(text);
      WriteRaw(kLineEnd);
      return;
    }
  }
  buffer_.append(text);
  buffer_.append(kLineEnd);
  written_ += text.size() + kLineEnd.size();
}

void ContentStream::WriteRaw(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() > kBufferSize) {
      if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
      sink_->Write(bytes);
      written_ += bytes.size();
      return;
    }
  }
  buffer_.append(bytes);
  written_ += bytes.size();
}

void ContentStream::Flush() {
  if (buffer_.empty()) return;
  if (sink_ == nullptr) throw std::logic_error("content stream written after it was closed");
  // The buffer is dropped either way: after a failure the stream is abandoned.
  try {
    sink_->Write(buffer_);
  } catch (...) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

void ContentStream::Close() {
  if (sink_ == nullptr) return;
  Flush();
  sink_ = nullptr;
}

}  // namespace laytint
