#pragma once
// Where the files of one save go. On disk: the work files (what a document draws before it
// writes the output: a first one, then as many more as it asks for) beside the design (or
// beside the output when the design's folder takes no new file), the output
// written under a short temporary name in its own folder and renamed into place once
// complete. To a stream (standard output): the same work files, the output made in full in a
// work file of its own and copied to the stream at the commit. In memory: the same steps, for
// tests and fuzzing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/owned_file.h"

namespace laytint {

class SaveFiles {
 public:
  virtual ~SaveFiles() = default;
  // A new work file: the save's first, then one more on every call.
  virtual std::unique_ptr<SaveFile> CreateWorkFile() = 0;
  // The output's temporary file; messages about it name the output.
  virtual std::unique_ptr<SaveFile> CreateOutput() = 0;
  // The complete output is safely stored, ahead of its Commit (which stores it too): what can
  // fail before the name is taken fails here.
  virtual void Store(SaveFile& /*output*/) {}
  // The complete output takes its name. `output` came from CreateOutput. `beforeRename` runs
  // when the output is safely stored, just before it takes its name; what it throws cancels.
  virtual void Commit(SaveFile& output, const std::function<void()>& beforeRename) = 0;
};

// The work files of a save: the first, then more named after it ("_1", "_2", ...), in the
// first of two folders that takes
// a new file.
class WorkFiles {
 public:
  // Folders end with their separator or are empty (the current folder); a `fallback` equal
  // to `folder` is no second choice.
  WorkFiles(std::string folder, std::string fallback)
      : folder_(std::move(folder)), fallback_(std::move(fallback)) {}
  std::unique_ptr<SaveFile> Create();

 private:
  std::string folder_;
  std::string fallback_;
  std::string firstWorkFile_;  // empty until made
  int nextSegment_ = 1;
};

// Stems of the files a save makes on disk, whatever its format (the names stay as they are:
// a save clears away the files that killed saves left under them): the first work file
// "WORKPDFABC_A-xxxxxx" (the ones after it add "_1", "_2", ...), the output's temporary
// "WORKPDFABC_P-xxxxxx".
inline constexpr const char* kWorkFileStem = "WORKPDFABC_A";
inline constexpr const char* kOutputTemporaryStem = "WORKPDFABC_P";

// Where an output on disk is written, its symlinks followed: the folder (by device and inode,
// so that "./x.pdf" and "x.pdf", or two links into one folder, are seen to meet) and the name in
// it. Two outputs of one place would write one file.
struct OutputPlace {
  std::uint64_t device = 0;
  std::uint64_t folder = 0;
  std::string name;
  bool operator==(const OutputPlace&) const = default;
};

class DiskSaveFiles final : public SaveFiles {
 public:
  // `designFolder` ends with its separator or is empty. An output that is a symlink is
  // written at its target, in the target's folder, each link of the chain followed only as the
  // kernel's protected-symlinks rule follows one: in a folder that others may write to, only a
  // link of this user or of the folder's owner. Removes the files that killed saves left in
  // both folders. Before any file is made, throws LaytintError when the output's name is too
  // long for its folder, and refuses (ErrorKind::Refused) a link of someone else in such a
  // folder and an output that is there and no regular file (a FIFO, a device, a folder).
  DiskSaveFiles(std::string designFolder, std::string outputPath);

  std::unique_ptr<SaveFile> CreateWorkFile() override;
  // Takes the mode of the file it is to replace.
  std::unique_ptr<SaveFile> CreateOutput() override;
  // Syncs the data.
  void Store(SaveFile& output) override;
  // Syncs the data, renames, syncs the folder. The rename and the checks around it take their
  // turn with the other saves into the folder, so that two saves of one output both succeed,
  // the later rename standing.
  void Commit(SaveFile& output, const std::function<void()>& beforeRename) override;

  // The file the output is finally written to (the symlinks of the output path followed).
  const std::string& Target() const { return target_; }

  // What the making of a DiskSaveFiles for `outputPath` checks, made before anything else is
  // done, and that the output's folder is there: throws as the constructor does (nothing
  // removed), and LaytintError when the folder is missing or no folder. Returns where the
  // output would be written.
  static OutputPlace CheckOutput(const std::string& outputPath);

 private:
  std::string designFolder_;
  std::string outputPath_;
  std::string target_;
  std::string outputFolder_;
  WorkFiles workFiles_;
};

// The output to a descriptor that takes it as a stream (standard output into a pipe). The
// document is made in full in a work file "WORKPDFABC_P-xxxxxx" first and copied to the
// descriptor at the commit, so a save that fails or is interrupted sends nothing. The work
// files go beside the design, or into the temporary folder ($TMPDIR, else /tmp) when the
// design's folder takes no new file.
class StreamSaveFiles final : public SaveFiles {
 public:
  // Messages call the descriptor standard output.
  StreamSaveFiles(std::string designFolder, int descriptor);

  std::unique_ptr<SaveFile> CreateWorkFile() override;
  std::unique_ptr<SaveFile> CreateOutput() override;
  // Copies the output to the descriptor once `beforeRename` has passed; a failure to write
  // there throws LaytintError.
  void Commit(SaveFile& output, const std::function<void()>& beforeRename) override;

 private:
  std::string designFolder_;
  std::string temporaryFolder_;
  int descriptor_;
  WorkFiles workFiles_;
};

// Outputs that take their names together (the SVG files of one plot's pages): the Commit of
// each only stores it and runs its `beforeRename`; CommitAll then gives each its name, one
// after another, in the order they were committed. Until then none has its name, so a failure
// or an interrupt while any is made leaves every name as it was.
class JointCommit {
 public:
  JointCommit();
  ~JointCommit();
  JointCommit(const JointCommit&) = delete;
  JointCommit& operator=(const JointCommit&) = delete;

  // The files of one output, committed with the others. `files` outlives this object, and
  // every output committed through the result lives until CommitAll has run.
  SaveFiles& Add(SaveFiles& files);
  // Throws the LaytintError of the first output that fails to take its name; when that is not
  // the first, the error names those that took theirs and those that did not.
  void CommitAll();

 private:
  class Member;
  struct Ready {
    SaveFiles* files;
    SaveFile* output;
  };
  std::vector<std::unique_ptr<Member>> members_;
  std::vector<Ready> ready_;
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
