#include "pdf/content_stream.h"

namespace laytint {
// Not built yet.
ContentStream::ContentStream(std::string path, bool) : path_(std::move(path)) {}
ContentStream::~ContentStream() = default;
void ContentStream::WriteLine(std::string_view) {}
void ContentStream::WriteRaw(std::string_view) {}
void ContentStream::Close() {}
void ContentStream::Flush() {}
}  // namespace laytint
