#pragma once
// Where a design's bytes come from: the file at a path, or bytes held in memory (tests and
// fuzzing read a design through exactly the code that reads files).
#include <cstdint>
#include <memory>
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

}  // namespace laytint
