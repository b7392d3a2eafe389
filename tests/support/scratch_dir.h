#pragma once
// A temporary folder for the files a test writes; removed with everything in it when the
// object goes out of scope.
#include <string>
#include <string_view>

namespace laytint::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // Writes `bytes` unchanged (no line-end translation) to the file `name` in the folder and
  // returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace laytint::testing
