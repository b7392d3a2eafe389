#pragma once
// A temporary folder for the files a test writes; removed with everything in it when the
// object goes out of scope.
#include <string>
#include <string_view>
#include <vector>

namespace laytint::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // The folder with its trailing "/", as a design folder is held.
  std::string Folder() const { return path_ + "/"; }
  // The full path of `name` in the folder (the file need not exist).
  std::string Path(std::string_view name) const;
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Names() const;
  // Writes `bytes` unchanged (no line-end translation) to the file `name` in the folder and
  // returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace laytint::testing
