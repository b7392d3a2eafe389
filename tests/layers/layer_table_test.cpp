#include "layers/layer_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace laytint {
namespace {

struct LookupCase {
  const char* identifier;
  const char* group;
  const char* mask;
  const char* padCode;
  int colour;
};

class LookupLayerTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupLayerTest, MatchesTheIdentifierExactly) {
  const LayerEntry entry = LookupLayer(GetParam().identifier);
  EXPECT_EQ(entry.LayerGroup, GetParam().group);
  EXPECT_EQ(entry.LayerMask, GetParam().mask);
  EXPECT_EQ(entry.PadCode, GetParam().padCode);
  EXPECT_EQ(entry.ColourIndex, GetParam().colour);
}

// Unknown identifiers (lower case, a trailing space, the empty text) give the fallback
// entry: TOP1's group and mask with pad code 9 and colour 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupLayerTest,
    ::testing::Values(
        LookupCase{"TOP1", "1", "80000000", "1", 4}, LookupCase{"TOP13", "1", "80000", "0", -2},
        LookupCase{"BOT1", "1", "8000", "2", 2}, LookupCase{"GND2", "1", "1", "8", 23},
        LookupCase{"P角度A", "16", "400000", "0", 3}, LookupCase{"METALUA", "16", "200000", "5", 7},
        LookupCase{"REGISTB", "16", "2000", "4", 21}, LookupCase{"OUTLB", "16", "200", "0", 0},
        LookupCase{"RATSB", "16", "1", "0", 8}, LookupCase{"top1", "1", "80000000", "9", 0},
        LookupCase{"TOP1 ", "1", "80000000", "9", 0}, LookupCase{"TOP", "1", "80000000", "9", 0},
        LookupCase{"", "1", "80000000", "9", 0}));

// Each group's 32 rows run through the bits from the top one down; the layer number of a
// row's group and mask is the row's own number.
TEST(LayerTableTest, RowsRunThroughTheBitsOfTheirGroup) {
  const auto& table = LayerTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const LayerEntry& entry = table[i];
    SCOPED_TRACE(std::string(entry.identifier));
    EXPECT_EQ(entry.number, static_cast<int>(i) + 1);
    EXPECT_EQ(entry.LayerGroup, i < 32 ? "1" : "16");
    const unsigned bit = 31u - static_cast<unsigned>(i % 32);
    char mask[16];
    std::snprintf(mask, sizeof mask, "%x", 1u << bit);
    EXPECT_EQ(entry.LayerMask, mask);
    EXPECT_EQ(LayerNumberOf(std::string(entry.LayerGroup) + "," + std::string(entry.LayerMask)),
              entry.number);
    EXPECT_EQ(LayerNumberOf(entry.LayerGroup, entry.LayerMask), entry.number);
    EXPECT_EQ(LookupLayer(entry.identifier).number, entry.number);
  }
}

struct NumberCase {
  const char* groupCommaMask;
  int number;
};

class LayerNumberOfTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LayerNumberOfTest, GivesTheRowOr65) {
  const std::string_view text = GetParam().groupCommaMask;
  EXPECT_EQ(LayerNumberOf(text), GetParam().number);
  // given apart, the group and mask count the same (a text without a comma has no mask)
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    EXPECT_EQ(LayerNumberOf(text.substr(0, comma), text.substr(comma + 1)), GetParam().number);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerNumberOfTest,
    ::testing::Values(NumberCase{"1,80000000", 1}, NumberCase{"1,8000", 17}, NumberCase{"1,1", 32},
                      NumberCase{"16,80000000", 33}, NumberCase{"16,400000", 42},
                      NumberCase{"16,1", 64}, NumberCase{"1,080000000", 65},
                      NumberCase{"16,01", 65}, NumberCase{"1,100000000", 65}, NumberCase{"1,3", 65},
                      NumberCase{"1,8001", 65}, NumberCase{"1,0", 65}, NumberCase{"1,", 65},
                      NumberCase{"2,1", 65}, NumberCase{"01,1", 65}, NumberCase{"1,80000000 ", 65},
                      NumberCase{"1,8000,1", 65}, NumberCase{"18000", 65}, NumberCase{"", 65}));

struct MaskCase {
  const char* field27;
  const char* mask;
  bool set;
};

class MaskBitSetTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskBitSetTest, TestsTheNamedBitOfThePadLayerWord) {
  EXPECT_EQ(MaskBitSet(GetParam().field27, GetParam().mask), GetParam().set)
      << GetParam().field27 << " / " << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskBitSetTest,
    ::testing::Values(MaskCase{"8001", "8000", true}, MaskCase{"8001", "1", true},
                      MaskCase{"8001", "80000000", false}, MaskCase{"8001", "4000", false},
                      MaskCase{"C0000000", "40000000", true},
                      MaskCase{"c0000000", "80000000", true},
                      MaskCase{"C0000000", "20000000", false}, MaskCase{"ffffffff", "3", false},
                      MaskCase{"ffffffff", "08000", false}, MaskCase{"ffffffff", "", false},
                      MaskCase{"ffffffff", "2", true}, MaskCase{"", "1", false},
                      // only the first eight characters count
                      MaskCase{"800000001", "80000000", true}, MaskCase{"800000001", "1", false},
                      MaskCase{"000000011", "10", false}, MaskCase{"000000011", "1", true},
                      // non-hexadecimal bytes, multi-byte characters included, are 0000
                      MaskCase{"fffffffg", "1", false}, MaskCase{"\xe8\xa7\x92", "1", false},
                      MaskCase{"fff\xef\xbd\x86", "1", false}));

TEST(HexDigitToBitsTest, OnlyTheTwentyTwoHexadecimalBytesGiveBits) {
  const std::string digits = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::size_t value = digits.find(static_cast<char>(std::tolower(byte)));
    if (byte >= 128 || byte == 0) value = std::string::npos;
    std::string expected = "0000";
    if (value != std::string::npos) {
      for (int bit = 0; bit < 4; ++bit) expected[3 - bit] = (value >> bit) & 1 ? '1' : '0';
    }
    EXPECT_EQ(HexDigitToBits(c), expected) << "byte " << byte;
  }
}

struct HexCase {
  const char* hex;
  const char* decimal;
  double value;
};

class HexToDecimalTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToDecimalTest, WritesTheUnsignedValueAfterOneSpace) {
  EXPECT_EQ(HexToDecimal(GetParam().hex), GetParam().decimal);
  EXPECT_EQ(HexValue(GetParam().hex), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToDecimalTest,
    ::testing::Values(
        HexCase{"", " 0", 0}, HexCase{"0", " 0", 0}, HexCase{"1a", " 26", 26},
        HexCase{"1A", " 26", 26}, HexCase{"1F4", " 500", 500},
        HexCase{"ffffffff", " 4294967295", 4294967295.0},
        HexCase{"FFFFFF9C", " 4294967196", 4294967196.0},
        // any other byte counts as the digit 0, in its place
        HexCase{"g1", " 1", 1}, HexCase{"1g", " 16", 16}, HexCase{"-1", " 1", 1},
        HexCase{"\xef\xbc\x91", " 0", 0},
        // the text has 15 significant digits and the readers take that text back
        HexCase{"10000000000000000", " 18446744073709600000", 18446744073709600000.0},
        HexCase{"0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "000000000000000000000000000000000000000000000000001a",
                " 26", 26}));

}  // namespace
}  // namespace laytint
