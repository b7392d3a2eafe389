#pragma once
// Where the files of one save go. On disk: work file A and the segment files beside the
// design (or beside the output when the design's folder takes no new file), the output
// written under a short temporary name in its own folder and renamed into place once
// complete. In memory: the same steps, for tests and fuzzing.
#include <functional>
#include <memory>
#include <string>

#include "util/owned_file.h"

namespace laytint {

class SaveFiles {
 public:
  virtual ~SaveFiles() = default;
  // Work file A on the first call, a segment file on every later one.
  virtual std::unique_ptr<SaveFile> CreateWorkFile() = 0;
  // The output's temporary file; messages about it name the output.
  virtual std::unique_ptr<SaveFile> CreateOutput() = 0;
  // The complete output takes its name. `output` came from CreateOutput. `beforeRename` runs
  // when the output is safely stored, just before it takes its name; what it throws cancels.
  virtual void Commit(SaveFile& output, const std::function<void()>& beforeRename) = 0;
};

// Stems of the files a save makes on disk: work files "WORKPDFABC_A-xxxxxx" (segments add
// "_1", "_2", ...), the output's temporary "WORKPDFABC_P-xxxxxx".
inline constexpr const char* kWorkFileStem = "WORKPDFABC_A";
inline constexpr const char* kOutputTemporaryStem = "WORKPDFABC_P";

class DiskSaveFiles final : public SaveFiles {
 public:
  // `designFolder` ends with its separator or is empty. An output that is a symlink is
  // written at its target, in the target's folder. Removes the files that killed saves left
  // in both folders. Throws LaytintError when the output's name is too long for its folder.
  DiskSaveFiles(std::string designFolder, std::string outputPath);

  std::unique_ptr<SaveFile> CreateWorkFile() override;
  // Takes the mode of the file it is to replace.
  std::unique_ptr<SaveFile> CreateOutput() override;
  // Syncs the data, renames, syncs the folder.
  void Commit(SaveFile& output, const std::function<void()>& beforeRename) override;

  // The file the output is finally written to (the symlinks of the output path followed).
  const std::string& Target() const { return target_; }

 private:
  std::string designFolder_;
  std::string outputPath_;
  std::string target_;
  std::string outputFolder_;
  std::string workFileA_;  // empty until made
  int nextSegment_ = 1;
};

class MemorySaveFiles final : public SaveFiles {
 public:
  // The committed output's bytes go to `output`.
  explicit MemorySaveFiles(std::string& output) : output_(output) {}
  std::unique_ptr<SaveFile> CreateWorkFile() override;
  std::unique_ptr<SaveFile> CreateOutput() override;
  void Commit(SaveFile& output, const std::function<void()>& beforeRename) override;

 private:
  std::string& output_;
};

// The folder part of `path`, with its trailing "/" ("" for a bare name).
std::string FolderOf(const std::string& path);

// Whether the two paths name one file (same device and inode, links followed). False when
// either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace laytint
