#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "plot/layer_pass_handlers.h"

namespace laytint {
namespace {

// A VIA record with every field its own number (field n reads n), field 21 and field 27 as
// given.
std::string NumberedVia(std::string_view field21, std::string_view field27 = "80008000") {
  std::string line = "VIA";
  for (int i = 1; i <= 27; ++i) {
    line += ' ';
    if (i == 21) {
      line += field21;
    } else if (i == 27) {
      line += field27;
    } else {
      line += std::to_string(i);
    }
  }
  return line;
}

PadContext Filled(std::string_view previousField2, std::string_view field21,
                  std::string_view field27 = "80008000") {
  const std::string line = NumberedVia(field21, field27);
  RecordFields fields;
  EXPECT_TRUE(fields.Split(line, kPadFields));
  PadContext pad;
  pad.topMetalFlag = pad.bottomMetalFlag = 1;  // cleared for every record
  pad.flags.set();
  FillPadContext(previousField2, fields, pad);
  return pad;
}

TEST(FillPadContext, MetalFlagsComeFromTheDigitOfBits15To12) {
  struct Case {
    std::string_view field2;
    int top, bottom;
  };
  // clang-format off
  const Case cases[] = {
      {"ffff8000", 1, 0}, {"FFFF8000", 1, 0},  // the 5th character, a digit, counts
      {"ffffc000", 1, 1}, {"ffffC000", 0, 0},  // upper-case letters do not
      {"ffff4000", 0, 1}, {"ffff7fff", 0, 1}, {"0000b000", 1, 0}, {"ffff3000", 0, 0},
      {"4000", 0, 1},     {"8000", 1, 0},     {"e000", 1, 1},     {"E000", 0, 0},
      {"fff8000", 0, 0},  {"fffff8000", 0, 0}, {"800", 0, 0},     {"", 0, 0},
      {"ffff\xe8" "000", 0, 0},  // a byte beyond ASCII is no digit
  };
  // clang-format on
  for (const Case& c : cases) {
    const PadContext pad = Filled(c.field2, "0");
    EXPECT_EQ(pad.topMetalFlag, c.top) << c.field2;
    EXPECT_EQ(pad.bottomMetalFlag, c.bottom) << c.field2;
  }
}

TEST(FillPadContext, Field21GivesFourteenBinaryDigitsAndBit11IsForced) {
  struct Case {
    std::string_view field21;
    unsigned long flags;
  };
  // clang-format off
  const Case cases[] = {
      {"257", 0b00100100000001},    // rectangular TOP1 land, present
      {"4353", 0b01100100000001},   // bits 0, 8 and 12
      {"16385", 0b00100000000001},  // bit 14 is cut off
      {"16383", 0b11111111111111},
      {"0", 0b00100000000000},
      {"257.9", 0b00100100000001},  // Int of the value
      {"2.57e2", 0b00100100000001},
      {"-1", 0b00100000000000},  // a negative value sets no flag of its own
      {"-0.5", 0b00100000000000},
      {"x257", 0b00100000000000},
      {"1e20", 0b00100000000000},  // 10^20 = 2^20 × 5^20: its low 14 bits are 0
      {"18014398509481985", 0b00100000000000},  // 2^54 + 1 reads as 2^54 in a double
      {"8192", 0b10100000000000},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Filled("", c.field21).flags.to_ulong(), c.flags) << c.field21;
  }
}

TEST(FillPadContext, CopiesTheSizesCentreAndLayerWord) {
  const PadContext pad = Filled("ffff8000", "256", "c0008001");
  EXPECT_EQ(pad.x, 5);
  EXPECT_EQ(pad.y, 6);
  EXPECT_EQ(pad.topW, 8);
  EXPECT_EQ(pad.topH, 9);
  EXPECT_EQ(pad.botW, 10);
  EXPECT_EQ(pad.botH, 11);
  EXPECT_EQ(pad.topResistW, 13);
  EXPECT_EQ(pad.topResistH, 14);
  EXPECT_EQ(pad.botResistW, 15);
  EXPECT_EQ(pad.botResistH, 16);
  EXPECT_EQ(pad.hole, 18);
  EXPECT_EQ(pad.innerSize, 19);
  EXPECT_EQ(pad.planeClearance, 20);
  EXPECT_EQ(pad.thermalInner, 22);
  EXPECT_EQ(pad.thermalOuter, 23);
  EXPECT_EQ(pad.layerBits, 0xc0008001u);
}

TEST(PreviousField2, KeepsField2OfTheLineBefore) {
  struct Case {
    std::string_view line;
    std::string_view field2;
  };
  // clang-format off
  const Case cases[] = {
      {"TMP 0 ffff8000", "ffff8000"},
      {"TMP 0 4000", "4000"},
      {"TMP 0 ffff8000 1", "ffff8000"},
      {"TMP  ffff8000", "ffff8000"},  // two spaces make an empty field 1
      {"TMP 0", ""},
      {"#DATA", ""},
      {"TMP 0 123456789", ""},  // longer than 8: sets no flag, kept as none
      {"LINE 1 8 8 0 80000000", "8"},
  };
  // clang-format on
  for (const Case& c : cases) {
    PreviousField2 previous;
    previous.Take("TMP 0 ffffffff");
    previous.Take(c.line);
    EXPECT_EQ(previous.View(), c.field2) << c.line;
  }
}

TEST(FieldNumber, ReadsLikeTheDecimalReader) {
  const std::string_view fields[] = {"0",
                                     "-0",
                                     "+12",
                                     "123456789012345",
                                     "1234567890123456",
                                     "12.5",
                                     "1e3",
                                     "-7",
                                     "",
                                     "-",
                                     "+",
                                     "x1",
                                     "1x",
                                     "99999999999999999999",
                                     "0012"};
  for (std::string_view f : fields) {
    EXPECT_EQ(FieldNumber(f), ReadDecimal(f)) << f;
    EXPECT_EQ(std::signbit(FieldNumber(f)), std::signbit(ReadDecimal(f))) << f;
  }
}

}  // namespace
}  // namespace laytint
