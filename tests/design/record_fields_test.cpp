#include "design/record_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The leading fields agree with DesignRecord's split for lines of every length around the
// sixteen-byte blocks, with empty fields, leading and trailing spaces.
TEST(SplitLeadingFieldsTest, AgreesWithTheRecordSplit) {
  std::mt19937 engine(11);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int length = 0; length <= 70; ++length) {
    for (int variant = 0; variant < 40; ++variant) {
      std::string line;
      for (int i = 0; i < length; ++i)
        line += pick(engine) < 2 ? ' ' : static_cast<char>('a' + i % 26);
      const DesignRecord record(line);
      std::array<std::string_view, 6> fields;
      const std::size_t found = SplitLeadingFields(line, fields);
      ASSERT_EQ(found, std::min<std::size_t>(record.FieldCount(), fields.size()))
          << '"' << line << '"';
      for (std::size_t i = 0; i < found; ++i) {
        EXPECT_EQ(fields[i], record.Field(i)) << '"' << line << "\" field " << i;
      }
    }
  }
}

TEST(SplitLeadingFieldsTest, StopsAtTheFieldsAskedFor) {
  std::array<std::string_view, 3> fields;
  EXPECT_EQ(SplitLeadingFields("VIA 0 0 0 1 5000", fields), 3u);
  EXPECT_EQ(fields[2], "0");
  std::array<std::string_view, 28> many;
  EXPECT_EQ(SplitLeadingFields("", many), 1u);
  EXPECT_EQ(many[0], "");
}

}  // namespace
}  // namespace laytint
