/*
 * Keeps a copy of one design line and splits it into fields only when they are first asked for.
 * Assign stores the text and marks it unsplit. The first FieldCount or Field call then builds
 * views into that copy. The free functions count or pick the fields of a borrowed line without
 * building a vector.
 */
#include "design/design_record.h"

#include <cstring>

#include "util/number_text.h"

namespace laytint {

void DesignRecord::Assign(std::string_view line) {
  text_.assign(line.data(), line.size());
  split_ = false;
}

// The fields are views into text_, which is why Assign clears split_: after new text, the old
// views must be rebuilt. Every space ends a field, so "a  b" gives "a", "" and "b", and an empty
// line gives one empty field.
void DesignRecord::Split() const {
  fields_.clear();
  // Byte by byte: fields are a few bytes long, shorter than a search call pays for itself.
  const char* const end = text_.data() + text_.size();
  const char* start = text_.data();
  for (const char* p = start; p != end; ++p) {
    if (*p == ' ') {
      fields_.emplace_back(start, static_cast<std::size_t>(p - start));
      start = p + 1;
    }
  }
  fields_.emplace_back(start, static_cast<std::size_t>(end - start));
  split_ = true;
}

std::size_t DesignRecord::FieldCount() const {
  if (!split_) Split();
  return fields_.size();
}

std::string_view DesignRecord::Field(std::size_t index) const {
  if (!split_) Split();
  return index < fields_.size() ? fields_[index] : std::string_view();
}

double DesignRecord::Number(std::size_t index) const { return ReadDecimal(Field(index)); }

// The count is the number of spaces plus one, matching Split: "" gives 1 and "a  b" gives 3.
std::size_t CountFields(std::string_view line) {
  std::size_t count = 1;
  const char* p = line.data();
  const char* const end = p + line.size();
  while ((p = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p))))) {
    ++count;
    ++p;
  }
  return count;
}

// FieldOf("x y z", 1) skips past the space at 1, finds the next space at 3 and returns "y". Index
// 5 runs out of spaces and returns "".
std::string_view FieldOf(std::string_view line, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos) return {};
    start = space + 1;
  }
  const std::size_t space = line.find(' ', start);
  return line.substr(start,
                     space == std::string_view::npos ? std::string_view::npos : space - start);
}

}  // namespace laytint
