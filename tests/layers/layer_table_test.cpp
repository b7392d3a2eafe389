/*
 * Checks the layer table and the lookups built on it: identifiers to entries, group and mask texts
 * to layer numbers, bit tests on a pad's layer word, and hexadecimal text to digit bits, decimal
 * text and values. The row test ties the table's order to its numbers and masks, so the table,
 * LookupLayer and both forms of LayerNumberOf agree on each row; the other tests give single
 * cases, including those that fall back. Each parameterised case is named by its PrintTo, which
 * PrintToStringParamName uses as the test name.
 */
#include "layers/layer_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace laytint {
namespace {

struct LookupCase {
  const char* name;
  const char* identifier;
  const char* group;
  const char* mask;
  const char* padCode;
  int colour;
};

void PrintTo(const LookupCase& row, std::ostream* out) { *out << row.name; }

class LookupLayerTest : public ::testing::TestWithParam<LookupCase> {};

// Matching is exact text; pad code 9 is what sets the fallback apart from TOP1's own entry, whose
// pad code is 1.
TEST_P(LookupLayerTest, MatchesTheIdentifierExactly) {
  const LayerEntry entry = LookupLayer(GetParam().identifier);
  EXPECT_EQ(entry.layerGroup, GetParam().group);
  EXPECT_EQ(entry.layerMask, GetParam().mask);
  EXPECT_EQ(entry.padCode, GetParam().padCode);
  EXPECT_EQ(entry.colourIndex, GetParam().colour);
}

// Unknown identifiers (lower case, a trailing space, the empty text) give the fallback
// entry: TOP1's group and mask with pad code 9 and colour 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupLayerTest,
    ::testing::Values(LookupCase{"TOP1", "TOP1", "1", "80000000", "1", 4},
                      LookupCase{"TOP13", "TOP13", "1", "80000", "0", -2},
                      LookupCase{"BOT1", "BOT1", "1", "8000", "2", 2},
                      LookupCase{"GND2", "GND2", "1", "1", "8", 23},
                      LookupCase{"PAngleA", "P角度A", "16", "400000", "0", 3},
                      LookupCase{"METALUA", "METALUA", "16", "200000", "5", 7},
                      LookupCase{"REGISTB", "REGISTB", "16", "2000", "4", 21},
                      LookupCase{"OUTLB", "OUTLB", "16", "200", "0", 0},
                      LookupCase{"RATSB", "RATSB", "16", "1", "0", 8},
                      LookupCase{"LowerCase", "top1", "1", "80000000", "9", 0},
                      LookupCase{"TrailingSpace", "TOP1 ", "1", "80000000", "9", 0},
                      LookupCase{"PrefixOfAnIdentifier", "TOP", "1", "80000000", "9", 0},
                      LookupCase{"Empty", "", "1", "80000000", "9", 0}),
    ::testing::PrintToStringParamName());

// Each group's 32 rows run through the bits from the top one down; the layer number of a
// row's group and mask is the row's own number.
TEST(LayerTableTest, RowsRunThroughTheBitsOfTheirGroup) {
  const auto& table = LayerTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const LayerEntry& entry = table[i];
    SCOPED_TRACE(std::string(entry.identifier));
    // Rows are numbered from 1 in table order, and the first 32 rows are group 1, the rest group
    // 16.
    EXPECT_EQ(entry.number, static_cast<int>(i) + 1);
    EXPECT_EQ(entry.layerGroup, i < 32 ? "1" : "16");
    // The bit runs down from 31 within each group and starts again at 31 for group 16: i = 16
    // gives bit 15, mask "8000", number 17; i = 41 gives bit 22, mask "400000", number 42, the row
    // of P角度A.
    const unsigned bit = 31u - static_cast<unsigned>(i % 32);
    char mask[16];
    // %x writes lower-case hex without leading zeros, the exact form the table's masks take; eight
    // digits and the nul fit the buffer.
    std::snprintf(mask, sizeof mask, "%x", 1u << bit);
    EXPECT_EQ(entry.layerMask, mask);
    // The two forms of LayerNumberOf and LookupLayer must each lead back to this row, so none of
    // the three lookups can drift from the table.
    EXPECT_EQ(LayerNumberOf(std::string(entry.layerGroup) + "," + std::string(entry.layerMask)),
              entry.number);
    EXPECT_EQ(LayerNumberOf(entry.layerGroup, entry.layerMask), entry.number);
    EXPECT_EQ(LookupLayer(entry.identifier).number, entry.number);
  }
}

struct NumberCase {
  const char* name;
  const char* groupCommaMask;
  int number;
};

void PrintTo(const NumberCase& row, std::ostream* out) { *out << row.name; }

class LayerNumberOfTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LayerNumberOfTest, GivesTheRowOr65) {
  const std::string_view text = GetParam().groupCommaMask;
  // Any text that does not name a row exactly gives 65, one past the last row's 64: leading zeros,
  // extra bits, a mask past 32 bits, another group, a space or a second comma.
  EXPECT_EQ(LayerNumberOf(text), GetParam().number);
  // given apart, the group and mask count the same (a text without a comma has no mask)
  const std::size_t comma = text.find(',');
  // "1,8000,1" splits at its first comma into "1" and "8000,1", and that mask must still give 65.
  if (comma != std::string_view::npos) {
    EXPECT_EQ(LayerNumberOf(text.substr(0, comma), text.substr(comma + 1)), GetParam().number);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerNumberOfTest,
    ::testing::Values(NumberCase{"FirstOfGroupOne", "1,80000000", 1},
                      NumberCase{"MiddleOfGroupOne", "1,8000", 17},
                      NumberCase{"LastOfGroupOne", "1,1", 32},
                      NumberCase{"FirstOfGroupSixteen", "16,80000000", 33},
                      NumberCase{"MiddleOfGroupSixteen", "16,400000", 42},
                      NumberCase{"LastOfGroupSixteen", "16,1", 64},
                      NumberCase{"MaskWithALeadingZero", "1,080000000", 65},
                      NumberCase{"ShortMaskWithALeadingZero", "16,01", 65},
                      NumberCase{"MaskBeyondThirtyTwoBits", "1,100000000", 65},
                      NumberCase{"TwoBits", "1,3", 65},
                      NumberCase{"TwoBitsFarApart", "1,8001", 65},
                      NumberCase{"NoBit", "1,0", 65},
                      NumberCase{"EmptyMask", "1,", 65},
                      NumberCase{"UnknownGroup", "2,1", 65},
                      NumberCase{"GroupWithALeadingZero", "01,1", 65},
                      NumberCase{"TrailingSpace", "1,80000000 ", 65},
                      NumberCase{"TwoCommas", "1,8000,1", 65},
                      NumberCase{"NoComma", "18000", 65},
                      NumberCase{"Empty", "", 65}),
    ::testing::PrintToStringParamName());

struct MaskCase {
  const char* name;
  const char* field27;
  const char* mask;
  bool set;
};

void PrintTo(const MaskCase& row, std::ostream* out) { *out << row.name; }

class MaskBitSetTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskBitSetTest, TestsTheNamedBitOfThePadLayerWord) {
  // The word reads as a right-aligned hexadecimal number, so "8001" is 0x00008001: "8000" and "1"
  // find set bits, "80000000" a clear one. The mask must name one bit in the table's form, so two
  // bits, a leading zero or an empty mask test false even on an all-ones word; with nine
  // characters, "000000011" reads as "00000001".
  EXPECT_EQ(MaskBitSet(GetParam().field27, GetParam().mask), GetParam().set)
      << GetParam().field27 << " / " << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskBitSetTest,
    ::testing::Values(MaskCase{"ShortWordHighBit", "8001", "8000", true},
                      MaskCase{"ShortWordLowBit", "8001", "1", true},
                      MaskCase{"ShortWordTopBitIsClear", "8001", "80000000", false},
                      MaskCase{"ShortWordClearBit", "8001", "4000", false},
                      MaskCase{"UpperCaseDigit", "C0000000", "40000000", true},
                      MaskCase{"LowerCaseDigit", "c0000000", "80000000", true},
                      MaskCase{"UpperCaseClearBit", "C0000000", "20000000", false},
                      MaskCase{"MaskOfTwoBits", "ffffffff", "3", false},
                      MaskCase{"MaskWithALeadingZero", "ffffffff", "08000", false},
                      MaskCase{"EmptyMask", "ffffffff", "", false},
                      MaskCase{"AllBitsSet", "ffffffff", "2", true},
                      MaskCase{"EmptyWord", "", "1", false},
                      // only the first eight characters count
                      MaskCase{"NineCharactersTopBit", "800000001", "80000000", true},
                      MaskCase{"NineCharactersNinthIsNotRead", "800000001", "1", false},
                      MaskCase{"NineCharactersNotShifted", "000000011", "10", false},
                      MaskCase{"NineCharactersEighthCounts", "000000011", "1", true},
                      // non-hexadecimal bytes, multi-byte characters included, are 0000
                      MaskCase{"NonHexadecimalLetter", "fffffffg", "1", false},
                      MaskCase{"Kanji", "\xe8\xa7\x92", "1", false},
                      MaskCase{"FullWidthLetter", "fff\xef\xbd\x86", "1", false}),
    ::testing::PrintToStringParamName());

TEST(HexDigitToBitsTest, OnlyTheTwentyTwoHexadecimalBytesGiveBits) {
  const std::string digits = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // Lower-casing lets one digit string serve both cases, giving the 22 bytes 0-9, a-f and A-F;
    // 'B' becomes 'b', value 11.
    std::size_t value = digits.find(static_cast<char>(std::tolower(byte)));
    // Bytes from 128 up, every byte of a multi-byte character among them, and the nul byte are
    // expected to give 0000.
    if (byte >= 128 || byte == 0) value = std::string::npos;
    std::string expected = "0000";
    if (value != std::string::npos) {
      // Bit 0 goes to the right end, so 11 is written "1011", highest bit first.
      for (int bit = 0; bit < 4; ++bit) expected[3 - bit] = (value >> bit) & 1 ? '1' : '0';
    }
    EXPECT_EQ(HexDigitToBits(c), expected) << "byte " << byte;
  }
}

struct HexCase {
  const char* name;
  const char* hex;
  const char* decimal;
  double value;
};

void PrintTo(const HexCase& row, std::ostream* out) { *out << row.name; }

class HexToDecimalTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToDecimalTest, WritesTheUnsignedValueAfterOneSpace) {
  // Values are unsigned: "FFFFFF9C" is 4294967196, not -100. For 65 bits, 2^64 =
  // 18446744073709551616 rounds at 15 significant digits to 18446744073709600000.
  EXPECT_EQ(HexToDecimal(GetParam().hex), GetParam().decimal);
  EXPECT_EQ(HexValue(GetParam().hex), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToDecimalTest,
    ::testing::Values(
        HexCase{"Empty", "", " 0", 0}, HexCase{"Zero", "0", " 0", 0},
        HexCase{"LowerCase", "1a", " 26", 26}, HexCase{"UpperCase", "1A", " 26", 26},
        HexCase{"ThreeDigits", "1F4", " 500", 500},
        HexCase{"AllBitsSet", "ffffffff", " 4294967295", 4294967295.0},
        HexCase{"NegativeAsUnsigned", "FFFFFF9C", " 4294967196", 4294967196.0},
        // any other byte counts as the digit 0, in its place
        HexCase{"LeadingNonDigit", "g1", " 1", 1}, HexCase{"TrailingNonDigit", "1g", " 16", 16},
        HexCase{"MinusSign", "-1", " 1", 1}, HexCase{"FullWidthDigit", "\xef\xbc\x91", " 0", 0},
        // the text has 15 significant digits and the readers take that text back
        HexCase{"SixtyFiveBits", "10000000000000000", " 18446744073709600000",
                18446744073709600000.0},
        HexCase{"LongRunOfLeadingZeros",
                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                "000000000000000000000000000000000000000000000000001a",
                " 26", 26}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
