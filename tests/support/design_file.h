#pragma once
// A small design file on disk for the passes that read one, in a scratch folder removed at the
// end of the test. Lines are written with CR LF, as the design system writes them.
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace laytint::testing {

class DesignFile {
 public:
  explicit DesignFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes.append(line).append("\r\n");
    path_ = dir_.Write("board.ORV", bytes);
  }

  const std::string& Path() const { return path_; }

 private:
  ScratchDir dir_;
  std::string path_;
};

}  // namespace laytint::testing
