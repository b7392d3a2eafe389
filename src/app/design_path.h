#pragma once
#include <string>
#include <string_view>

#include "design/design_in_use.h"

namespace laytint {

// Folder up to and including the last "\" or "/", base name up to the file name's first ".".
DesignPathParts SplitDesignPath(std::string_view designPath);

// designFolder & designBaseName & "_" & suffix & extension (".PDF" for a PDF)
std::string OutputPath(const DesignPathParts& parts, std::string_view suffix,
                       std::string_view extension = ".PDF");

}  // namespace laytint
