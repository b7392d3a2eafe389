#include "draw/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "util/errors.h"

namespace laytint {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on symlinks in a path

// `path` with its symlinks followed to the file they finally name (which need not exist).
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : FolderOf(path) + target;
  }
  return path;  // a loop of links: the rename then reports it
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

long LongestName(const std::string& folder) {
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? longest : NAME_MAX;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // best effort: some file systems refuse to sync a folder
  ::close(fd);
}

bool FolderTakesNoFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

DiskSaveFiles::DiskSaveFiles(std::string designFolder, std::string outputPath)
    : designFolder_(std::move(designFolder)),
      outputPath_(std::move(outputPath)),
      target_(FollowLinks(outputPath_)),
      outputFolder_(FolderOf(target_)) {
  if (static_cast<long>(NameOf(target_).size()) > LongestName(outputFolder_)) {
    throw CannotCreateError(outputPath_, ENAMETOOLONG);
  }
  RemoveDeadFiles(designFolder_, kWorkFileStem);
  if (outputFolder_ != designFolder_) RemoveDeadFiles(outputFolder_, kWorkFileStem);
  RemoveDeadFiles(outputFolder_, kOutputTemporaryStem);
}

std::unique_ptr<SaveFile> DiskSaveFiles::CreateWorkFile() {
  int error = 0;
  if (workFileA_.empty()) {
    std::string folder = designFolder_;
    std::unique_ptr<OwnedFile> file = CreateUniqueFile(folder, kWorkFileStem, {}, error);
    // A design on read-only media: the output's folder takes the work files.
    if (!file && FolderTakesNoFile(error) && outputFolder_ != designFolder_) {
      folder = outputFolder_;
      file = CreateUniqueFile(folder, kWorkFileStem, {}, error);
    }
    if (!file) {
      throw CannotCreateWorkFileInError(folder.empty() ? "." : folder, error);
    }
    workFileA_ = file->Path();
    return file;
  }
  for (;;) {
    const std::string path = workFileA_ + "_" + std::to_string(nextSegment_++);
    std::unique_ptr<OwnedFile> file = OwnedFile::Create(path, path, error);
    if (file) return file;
    if (error != EEXIST) throw CannotCreateWorkFileError(path, error);
  }
}

std::unique_ptr<SaveFile> DiskSaveFiles::CreateOutput() {
  int error = 0;
  std::unique_ptr<OwnedFile> file =
      CreateUniqueFile(outputFolder_, kOutputTemporaryStem, outputPath_, error);
  if (!file) throw CannotCreateError(outputPath_, error);
  file->WriteBehind();
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The replaced file's permissions stay, from before the first byte is written: a private
    // 0600 output stays private.
    (void)::fchmod(file->Descriptor(), old.st_mode & 07777);
  }
  return file;
}

void DiskSaveFiles::Commit(SaveFile& output, const std::function<void()>& beforeRename) {
  auto& file = dynamic_cast<OwnedFile&>(output);
  file.Sync();
  if (beforeRename) beforeRename();
  if (!file.StillNamed()) throw OutputReplacedError(outputPath_);
  if (::rename(file.Path().c_str(), target_.c_str()) != 0) {
    throw CannotWriteError(outputPath_, errno);
  }
  // The name may have been swapped for something else between the check and the rename: then
  // that is what now stands at the output's place. A symlink there is removed (it is never to
  // be written through), and the save fails.
  struct stat placed {};
  struct stat own {};
  if (::lstat(target_.c_str(), &placed) != 0 || ::fstat(file.Descriptor(), &own) != 0 ||
      placed.st_dev != own.st_dev || placed.st_ino != own.st_ino) {
    if (S_ISLNK(placed.st_mode)) ::unlink(target_.c_str());
    throw OutputReplacedError(outputPath_);
  }
  file.Keep();
  SyncFolder(outputFolder_);
}

std::unique_ptr<SaveFile> MemorySaveFiles::CreateWorkFile() {
  return std::make_unique<MemoryFile>("work file");
}

std::unique_ptr<SaveFile> MemorySaveFiles::CreateOutput() {
  return std::make_unique<MemoryFile>("output");
}

void MemorySaveFiles::Commit(SaveFile& output, const std::function<void()>& beforeRename) {
  if (beforeRename) beforeRename();
  output_ = dynamic_cast<MemoryFile&>(output).TakeBytes();
}

}  // namespace laytint
