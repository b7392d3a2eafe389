#pragma once
// A buffered writer of CR LF-terminated lines to a file; counts the bytes written.
#include <cstdint>
#include <string>
#include <string_view>

namespace laytint {

class ContentStream {
 public:
  // Creates (O_EXCL unless `overwrite`) the file; throws LaytintError naming it on failure.
  explicit ContentStream(std::string path, bool overwrite = false);
  ~ContentStream();  // closes the file if still open; never throws
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // `text` followed by CR LF.
  void WriteLine(std::string_view text);
  // Raw bytes, no terminator.
  void WriteRaw(std::string_view bytes);
  std::uint64_t BytesWritten() const { return written_; }
  // Flushes and closes; throws LaytintError naming the file (disk full and the like).
  void Close();
  const std::string& Path() const { return path_; }

 private:
  void Flush();

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace laytint
