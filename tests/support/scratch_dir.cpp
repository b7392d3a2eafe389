/*
 * Creates a uniquely named folder under the test framework's temporary directory and deletes it
 * with all its contents on destruction. Paths inside it are built by joining the folder and a name
 * with "/".
 */
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace laytint::testing {

ScratchDir::ScratchDir() {
  std::string pattern = ::testing::TempDir();
  // Ensures exactly one "/" before the name, whatever form TempDir returns.
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += "laytint-XXXXXX";
  // mkdtemp overwrites the "XXXXXX" in place, so it needs a writable, NUL-terminated buffer and
  // not the string's own storage.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error code absorbs any failure, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Path(std::string_view name) const {
  std::string file = path_ + "/";
  file += name;
  return file;
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string file = Path(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

}  // namespace laytint::testing
