#include "plot/record_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "design/design_record.h"

namespace laytint {
namespace {

// Lines of spaces, digits, letters and bytes beyond ASCII (0xa0 differs from a space in one
// bit only), with runs of spaces and spaces at every position of an eight-byte word.
TEST(RecordFields, FieldsMatchTheRecordReaderOnAnyLine) {
  std::mt19937 random(20240611);
  const std::string alphabet = std::string("  0123abcLINE") + '\xa0' + '\x20' + '\xff';
  for (int n = 0; n < 3000; ++n) {
    std::string line(random() % 70, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    for (std::size_t index = 0; index < 30; ++index) {
      ASSERT_EQ(LeadingField(line, index), FieldOf(line, index))
          << "field " << index << " of '" << line << "'";
    }
    const std::size_t count = CountFields(line);
    for (std::size_t needed = 1; needed <= kMaxPassFields; ++needed) {
      RecordFields fields;
      ASSERT_EQ(fields.Split(line, needed), count >= needed) << needed << " of '" << line << "'";
      for (std::size_t i = 0; i < std::min(needed, count); ++i) {
        ASSERT_EQ(fields[i], FieldOf(line, i)) << i << " of '" << line << "'";
      }
    }
  }
}

}  // namespace
}  // namespace laytint
