#pragma once
// One line of the design file split at every single space into fields numbered from 0:
// two spaces in a row make an empty field between them. Kinds are told by prefix,
// byte by byte and case-sensitive.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

inline bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

// Fields of one line; the record owns a copy of the line, so it outlives the reader's buffer.
class DesignRecord {
 public:
  DesignRecord() = default;
  explicit DesignRecord(std::string_view line) { Assign(line); }
  DesignRecord(const DesignRecord& other) { Assign(other.text_); }
  DesignRecord& operator=(const DesignRecord& other) {
    if (this != &other) Assign(other.text_);
    return *this;
  }

  void Assign(std::string_view line);

  const std::string& Text() const { return text_; }
  bool StartsWith(std::string_view prefix) const { return laytint::StartsWith(text_, prefix); }
  std::size_t FieldCount() const;
  // The field's text, or "" when the line has no such field.
  std::string_view Field(std::size_t index) const;
  // The field read as a decimal number (see ReadDecimal); 0 when missing.
  double Number(std::size_t index) const;

 private:
  void Split() const;

  std::string text_;
  mutable std::vector<std::string_view> fields_;
  mutable bool split_ = false;
};

// Number of fields of a line, without splitting it into a vector.
std::size_t CountFields(std::string_view line);
// Field `index` of a line, or "" when missing; for one-off reads of a line.
std::string_view FieldOf(std::string_view line, std::size_t index);

}  // namespace laytint
