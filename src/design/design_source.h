#pragma once
// Where a design's bytes come from: the file at a path, or bytes held in memory (tests and
// fuzzing read a design through exactly the code that reads files). A load or a save opens the
// file once (DesignFile) and every reader of that load or save reads through that one
// descriptor: whatever happens to the name meanwhile, they all read one file, and the file's
// stamp tells at the end whether it was written while they read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace laytint {

// Which file a path names and how it stood: equal stamps taken at two times mean the file was,
// as far as the system tells, not written in between. (A write after the stamp was taken gets
// a modification time of its own to the nanosecond, not one shared with the write before, on
// kernels that keep fine-grained times for files that were looked at. The change time is no
// part of it: a new name or a removed one changes it, and not a byte of the file.)
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A design file held open: its descriptor, read only by offset (pread), so that any number of
// readers on any threads can share it, and its stamp when it was opened.
class DesignFile {
 public:
  // Throws LaytintError naming the path when it cannot be opened or is no regular file (a FIFO
  // or a device would never end, or block; it is refused at once).
  static std::shared_ptr<const DesignFile> Open(const std::string& path);
  ~DesignFile();
  DesignFile(const DesignFile&) = delete;
  DesignFile& operator=(const DesignFile&) = delete;

  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  const FileStamp& Stamp() const { return stamp_; }
  // Throws the "changed while it was read" error when the file's stamp is no longer the one it
  // had when opened: what was read of it may mix two versions.
  void CheckUnchanged() const;

 private:
  DesignFile(int fd, std::string path, const FileStamp& stamp)
      : fd_(fd), path_(std::move(path)), stamp_(stamp) {}

  int fd_;
  std::string path_;
  FileStamp stamp_;
};

struct DesignSource {
  DesignSource() = default;
  DesignSource(std::string filePath) : path(std::move(filePath)) {}  // NOLINT: a path is a source
  DesignSource(const char* filePath) : path(filePath) {}             // NOLINT
  static DesignSource InMemory(std::string name, std::shared_ptr<const std::string> bytes) {
    DesignSource source(std::move(name));
    source.bytes = std::move(bytes);
    return source;
  }

  // The same source with its file opened, for a load or a save to share among its readers;
  // itself when the file is open already or the bytes are in memory. Throws as
  // DesignFile::Open does.
  DesignSource Opened() const;
  // Throws as DesignFile::CheckUnchanged does when the file is open; bytes in memory do not
  // change.
  void CheckUnchanged() const;

  std::string path;  // the file; for bytes in memory the name messages give them
  std::shared_ptr<const std::string> bytes;  // set: read these instead of a file
  std::shared_ptr<const DesignFile> file;    // set: read through this descriptor
};

// The stamp of the source's file: of the open file when it was opened, else of the file the
// path names now. Bytes in memory do not change and have the same stamp each time. Empty when
// the file cannot be examined.
std::optional<FileStamp> StampOf(const DesignSource& source);

}  // namespace laytint
