#include "app/design_path.h"

#include <cstddef>

namespace laytint {

namespace {
bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

// The folder ends at the last separator; the base name ends at the file name's first dot,
// so "board.rev2.ORV" gives "board" and a dot in a folder name does not count.
DesignPathParts SplitDesignPath(std::string_view designPath) {
  std::size_t nameStart = designPath.size();
  while (nameStart > 0 && !IsFolderSeparator(designPath[nameStart - 1])) --nameStart;
  const std::string_view name = designPath.substr(nameStart);

  DesignPathParts parts;
  parts.designPath.assign(designPath);
  parts.designFolder.assign(designPath.substr(0, nameStart));
  parts.designBaseName.assign(name.substr(0, name.find('.')));
  return parts;
}

std::string OutputPath(const DesignPathParts& parts, std::string_view suffix,
                       std::string_view extension) {
  std::string path = parts.designFolder;
  path += parts.designBaseName;
  path += '_';
  path += suffix;
  path += extension;
  return path;
}

}  // namespace laytint
