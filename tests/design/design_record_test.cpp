/*
 * Checks that DesignRecord and the free functions CountFields and FieldOf split a line the same
 * way, at every single space, and that a record's Number, StartsWith and copies behave as the test
 * names state. The split cases are table rows fed through one parameterised test; the other checks
 * are single tests.
 */
#include "design/design_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace laytint {
namespace {

struct SplitCase {
  const char* name;
  const char* line;
  std::vector<std::string> fields;
};

// Lets gtest name each row by its name rather than print its fields.
void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

class DesignRecordSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Field positions count single spaces: two in a row make an empty field between them.
TEST_P(DesignRecordSplitTest, SplitsAtEverySingleSpace) {
  const DesignRecord record(GetParam().line);
  const std::vector<std::string>& expected = GetParam().fields;
  ASSERT_EQ(record.FieldCount(), expected.size());
  EXPECT_EQ(CountFields(GetParam().line), expected.size());
  // The loop runs one index past the last field, so both readers must also give an empty string
  // for a field that does not exist.
  for (std::size_t i = 0; i <= expected.size(); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "";
    EXPECT_EQ(record.Field(i), want) << "field " << i;
    EXPECT_EQ(FieldOf(GetParam().line, i), want) << "field " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignRecordSplitTest,
    ::testing::Values(SplitCase{"SingleSpaces", "LINE 1 0 0 2", {"LINE", "1", "0", "0", "2"}},
                      SplitCase{"TwoSpacesMakeAnEmptyField", "LINE  1 8", {"LINE", "", "1", "8"}},
                      SplitCase{"ThreeSpacesMakeTwo", "A   B", {"A", "", "", "B"}},
                      SplitCase{"TrailingSpace", "TMP 0 ", {"TMP", "0", ""}},
                      SplitCase{"LeadingSpace", " X", {"", "X"}},
                      SplitCase{"EmptyLine", "", {""}}),
    ::testing::PrintToStringParamName());

TEST(DesignRecordTest, MissingAndEmptyFieldsReadAsZero) {
  const DesignRecord record("LINE 1  -250 1e3");
  EXPECT_EQ(record.Number(2), 0);
  EXPECT_EQ(record.Number(3), -250);
  EXPECT_EQ(record.Number(4), 1000);
  EXPECT_EQ(record.Number(40), 0);
}

TEST(DesignRecordTest, KindPrefixIsCaseSensitiveAndIncludesTheSpace) {
  EXPECT_TRUE(DesignRecord("LINE 1 0").StartsWith("LINE 1 "));
  // The prefix's trailing space must match too, and here it meets the 6 of 16.
  EXPECT_FALSE(DesignRecord("LINE 16 0").StartsWith("LINE 1 "));
  EXPECT_FALSE(DesignRecord("line 1 0").StartsWith("LINE 1 "));
  EXPECT_FALSE(DesignRecord("LINE").StartsWith("LINE "));
}

TEST(DesignRecordTest, CopyKeepsItsFieldsWhenTheOriginalChanges) {
  DesignRecord original("VIA 0 0 0 7");
  ASSERT_EQ(original.Field(4), "7");
  const DesignRecord copy(original);
  // Assign replaces the original's fields, and the copy must not see that.
  original.Assign("PAD 1 2 3 9 10");
  EXPECT_EQ(copy.Field(4), "7");
  EXPECT_EQ(original.Field(4), "9");
  DesignRecord assigned;
  assigned = original;
  original.Assign("X");
  EXPECT_EQ(assigned.Field(5), "10");
}

}  // namespace
}  // namespace laytint
