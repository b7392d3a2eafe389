#pragma once
// Where a design's bytes come from: the file at a path, or bytes held in memory (tests and
// fuzzing read a design through exactly the code that reads files).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace laytint {

struct DesignSource {
  DesignSource() = default;
  DesignSource(std::string filePath) : path(std::move(filePath)) {}  // NOLINT: a path is a source
  DesignSource(const char* filePath) : path(filePath) {}             // NOLINT
  static DesignSource InMemory(std::string name, std::shared_ptr<const std::string> bytes) {
    DesignSource source(std::move(name));
    source.bytes = std::move(bytes);
    return source;
  }

  std::string path;  // the file; for bytes in memory the name messages give them
  std::shared_ptr<const std::string> bytes;  // set: read these instead of a file
};

// Which file a path names and how it stood: equal stamps taken at two times mean the file was,
// as far as the system tells, not written in between.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the source's file; bytes in memory do not change and have the same stamp each
// time. Empty when the file cannot be examined.
std::optional<FileStamp> StampOf(const DesignSource& source);

}  // namespace laytint
