#pragma once
// Files a save makes. Every one is created exclusively (never a name that exists, never
// through a symlink) and then written and read back only through the descriptor of that
// creation: a name that someone replaces after its creation redirects nothing. While open, a
// file holds an flock, so that a later save can tell the file of a running save from one left
// behind by a save that was killed.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace laytint {

// Where bytes are written to; throws LaytintError naming the file on failure.
class SaveFile;

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Appends `count` bytes of `source` from `offset` without them passing through this process
  // (the kernel copies them), returning false, with nothing written, where it cannot: another
  // kind of sink or source, or a file system that does not offer it. Throws as Write does.
  virtual bool CopyFrom(SaveFile& /*source*/, std::uint64_t /*offset*/, std::uint64_t /*count*/) {
    return false;
  }
};

// A file of the save: written, read back, then either kept (renamed into place) or removed.
class SaveFile : public ByteSink {
 public:
  // Up to `size` bytes from `offset`; fewer only at the end. Throws LaytintError.
  virtual std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) = 0;
  virtual std::uint64_t Size() const = 0;
  // The name messages give it: for the output's temporary file, the output's name.
  virtual const std::string& ShownName() const = 0;
};

// A save's file in memory: the same writing and reading, for tests and fuzzing.
class MemoryFile final : public SaveFile {
 public:
  explicit MemoryFile(std::string name) : name_(std::move(name)) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) override;
  std::uint64_t Size() const override { return bytes_.size(); }
  const std::string& ShownName() const override { return name_; }
  const std::string& Bytes() const { return bytes_; }
  std::string TakeBytes() { return std::move(bytes_); }

 private:
  std::string name_;
  std::string bytes_;
};

// A file on disk that this process created. Removed on destruction unless Keep() was called;
// the name is removed only while it still names this file (or a symlink planted in its place).
class OwnedFile final : public SaveFile {
 public:
  // Creates `path` exclusively with O_NOFOLLOW. Returns null and sets `error` (an errno) when
  // it cannot; EEXIST when the name is taken.
  static std::unique_ptr<OwnedFile> Create(const std::string& path, std::string shownName,
                                           int& error);
  ~OwnedFile() override;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  void Write(std::string_view bytes) override;
  // copy_file_range from another OwnedFile.
  bool CopyFrom(SaveFile& source, std::uint64_t offset, std::uint64_t count) override;
  std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size) override;
  std::uint64_t Size() const override { return size_; }
  const std::string& ShownName() const override { return shownName_; }
  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }

  // Whether `path_` still names this very file.
  bool StillNamed() const;
  // The data reach the disk (fsync); throws LaytintError naming ShownName().
  void Sync();
  // For a file that will be kept: what is written is handed to the disk as the writing goes on,
  // so that Sync has little left to wait for. (A work file is removed before its bytes would
  // need to reach the disk.)
  void WriteBehind() { writeBehind_ = true; }
  // The file is not removed: it has been renamed into place.
  void Keep() { kept_ = true; }

 private:
  OwnedFile(int fd, std::string path, std::string shownName, dev_t device, ino_t inode);

  int fd_;
  std::string path_;
  std::string shownName_;
  dev_t device_;
  ino_t inode_;
  void HandOver();

  std::uint64_t size_ = 0;
  bool writeBehind_ = false;
  std::uint64_t handedOver_ = 0;  // bytes before this have been handed to the disk
  bool kept_ = false;
};

// A name in `folder` made of `stem`, "-" and six random letters and digits, created
// exclusively. Never fails for lack of a name: a taken name is followed by another random one.
// Returns null with `error` set when the folder takes no new file.
std::unique_ptr<OwnedFile> CreateUniqueFile(const std::string& folder, std::string_view stem,
                                            std::string shownName, int& error);

// Whether `name` is one that CreateUniqueFile makes from `stem`, possibly followed by "_" and
// digits (the segment files of a save).
bool IsUniqueFileName(std::string_view name, std::string_view stem);

// Removes the files of `folder` named after `stem` (see IsUniqueFileName) that a save left
// behind when it was killed: regular files of this user on which no running save holds its
// lock. Returns how many were removed. Errors are ignored: cleaning is best effort.
int RemoveDeadFiles(const std::string& folder, std::string_view stem);

}  // namespace laytint
