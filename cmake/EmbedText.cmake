# Writes a header that holds text files as character arrays, so that a program carries them
# without their being C++ literals in the sources. Run as a script:
#   cmake -DOUTPUT=<header> -DNAMES="kName;..." -DFILES="<file>;..." -P EmbedText.cmake
# Each array ends with a NUL, so that it reads as a C string.
set(content "#pragma once\n// Generated from ${FILES} by cmake/EmbedText.cmake; edit those files.\n\n")
string(APPEND content "namespace laytint {\n\n")
foreach(name file IN ZIP_LISTS NAMES FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # Lines of 16 bytes, for a readable header and a compiler that likes short lines.
  string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n  " bytes "${bytes}")
  string(APPEND content "inline constexpr char ${name}[] = {\n  ${bytes}'\\0'};\n\n")
endforeach()
string(APPEND content "}  // namespace laytint\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
