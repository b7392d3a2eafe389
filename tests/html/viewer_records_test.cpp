/*
 * Tests WriteViewerRecords by decoding the byte stream it writes and comparing the numbers and the
 * stack table it returns. Each record is a stack index, then its place as a signed delta from the
 * record before, in hundredths of a mm. Arc records add four signed numbers and an unsigned width.
 * Pads and vias with the same land share one stack, and stacks are numbered in the order first
 * met. A second test joins two designs, the old one shifted, into one stream.
 */
#include "html/viewer_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/owned_file.h"

namespace laytint {
namespace {

// The stream read back: its numbers in order, signed ones as the record's layout says.
std::vector<std::int64_t> Decode(const std::string& bytes,
                                 const std::vector<ViewerRecordStack>& stacks) {
  // A stack index beyond the table, or a stream cut mid-number, throws from at() and fails the
  // test.
  std::size_t at = 0;
  // Unsigned variable-length number: seven bits per byte, lowest group first. A byte below 0x80 is
  // the last one.
  const auto next = [&] {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes.at(at++));
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return value;
    }
  };
  // Zig-zag decoding: 0 → 0, 1 → −1, 2 → 1, 3 → −2.
  const auto signedNext = [&] {
    const std::uint64_t v = next();
    return v % 2 == 0 ? static_cast<std::int64_t>(v / 2) : -static_cast<std::int64_t>(v / 2) - 1;
  };
  std::vector<std::int64_t> numbers;
  while (at < bytes.size()) {
    const std::uint64_t stack = next();
    numbers.push_back(static_cast<std::int64_t>(stack));
    numbers.push_back(signedNext());
    numbers.push_back(signedNext());
    if (stacks.at(stack).kind == ViewerRecordStack::Kind::Arc) {
      for (int i = 0; i < 4; ++i) numbers.push_back(signedNext());
      numbers.push_back(static_cast<std::int64_t>(next()));
    }
  }
  return numbers;
}

struct RecordsCase {
  const char* name;
  std::string design;
  std::vector<ViewerRecordStack> stacks;
  // Decode's output. The first case traces: the pad at 180000 → 1800, the via at 180100/299900 is
  // (+1, −1) from it, and the second pad at 190000 is 1900 − 1801 = 99 and 3000 − 2999 = 1 from
  // the via.
  std::vector<std::int64_t> numbers;  // stack, dx, dy (hundredths of a mm) [, arc's four, width]
};

void PrintTo(const RecordsCase& row, std::ostream* out) { *out << row.name; }

constexpr ViewerRecordStack kSquarePad{
    ViewerRecordStack::Kind::Pad, 3000, 3000, 3000, 3000, true, true, 1800};
constexpr ViewerRecordStack kRoundVia{
    ViewerRecordStack::Kind::Via, 600, 600, 600, 600, false, false, 300};
constexpr ViewerRecordStack kSmdPad{ViewerRecordStack::Kind::Pad, 1200, 2000, 0, 0, true, false, 0};
// Only the kind is given, so every other field takes its default.
constexpr ViewerRecordStack kArc{ViewerRecordStack::Kind::Arc};

// A land: its place, sizes (size units), drill and shape bits as the design writes them.
std::string Land(const char* kind, const char* x, const char* y, const char* sizes,
                 const char* drill, const char* flags) {
  // Every field but the place, sizes, drill and flags is fixed, so rows differ only in those.
  return std::string(kind) + " 1 1 2 3 " + x + " " + y + " 0 " + sizes +
         " 0 3150 3150 3150 3150 0 " + drill + " 3000 500 " + flags +
         " 2100 3400 0 0 0 80008000\r\n";
}

class ViewerRecordsTest : public testing::TestWithParam<RecordsCase> {};

// The stream is decoded with the stacks the call returned, so a wrong stack kind also throws off
// every number after it.
TEST_P(ViewerRecordsTest, StreamHoldsEachLandAndArcOnce) {
  const RecordsCase& row = GetParam();
  const DesignSource source =
      DesignSource::InMemory("board.ORV", std::make_shared<const std::string>(row.design));
  MemoryFile out("records");
  const ViewerRecords records = WriteViewerRecords(source, out, {});
  EXPECT_EQ(records.stacks, row.stacks);
  EXPECT_EQ(Decode(out.Bytes(), records.stacks), row.numbers);
}

// In the arc row, the four numbers are the centre (0, 300) and the end (300, 300), each from the
// start at (10700, 1000). The last row's records are all either of other kinds, too short, or
// named PADS. Each writes nothing and adds no stack.
INSTANTIATE_TEST_SUITE_P(
    Streams, ViewerRecordsTest,
    testing::Values(
        RecordsCase{"PadsAndViasShareStacksPlacesFromTheOneBefore",
                    "#DATA\r\n" +
                        Land("PAD", "180000", "300000", "3000 3000 3000 3000", "1800", "13171") +
                        Land("VIA", "180100", "299900", "600 600 600 600", "300", "0") +
                        Land("PAD", "190000", "300000", "3000 3000 3000 3000", "1800", "13171"),
                    {kSquarePad, kRoundVia},
                    {0, 1800, 3000, 1, 1, -1, 0, 99, 1}},
        RecordsCase{"TopOnlyLandShapeByItsBits",
                    Land("PAD", "-327000", "268500", "1200 2000 0 0", "0", "771"),
                    {kSmdPad},
                    {0, -3270, 2685}},
        RecordsCase{"ArcStartCentreEndAndWidth",
                    "ARC 16 0 0 0 200 2000 0 1070000 100000 1070000 130000 1100000 130000\r\n",
                    {kArc},
                    {0, 10700, 1000, 0, 300, 300, 300, 2000}},
        RecordsCase{"OtherRecordsAndShortOnesLeftOut",
                    "LINE 1 0 0 3 80000000 8000 0 250000 230000 373000 230000\r\n"
                    "SSS 1 0 124 222e0 222e0 0 0 0 0 7d00 0 7d0 a410 0\r\n"
                    "PAD 1 1 2 3 180000 300000 0 3000\r\n"
                    "ARC 16 0 0 0 200 2000 0 1070000\r\n"
                    "PADS 1 1 2 3 180000 300000 0 3000 3000 3000 3000 0 0 0 0 0 0 0 0 0 0\r\n",
                    {},
                    {}}),
    [](const testing::TestParamInfo<RecordsCase>& info) { return std::string(info.param.name); });

// A comparison's page: the old design's records first, moved as compared, then the new one's,
// in one stream, places from the record before across the two, stacks shared.
TEST(ViewerRecordsOfTwoDesigns, OldDesignMovedThenNewOne) {
  const std::string old =
      Land("PAD", "180000", "300000", "3000 3000 3000 3000", "1800", "13171") +
      "ARC 16 0 0 0 200 2000 0 1070000 100000 1070000 130000 1100000 130000\r\n";
  const std::string now = Land("VIA", "180100", "299900", "600 600 600 600", "300", "0") +
                          Land("PAD", "190000", "300000", "3000 3000 3000 3000", "1800", "13171");
  const DesignSource oldSource =
      DesignSource::InMemory("old.ORV", std::make_shared<const std::string>(old));
  const DesignSource newSource =
      DesignSource::InMemory("new.ORV", std::make_shared<const std::string>(now));
  // The stream with the old design moved by 1 mm and -2 mm: its pad at (19, 28) mm, its arc
  // from (108, 8) mm; the new design's via at (18.01, 29.99) mm from there.
  const std::vector<std::int64_t> moved{0,   1900, 2800, 1,     8900, -2000, 0,  300, 300,
                                        300, 2000, 2,    -8999, 2199, 0,     99, 1};
  // (the old design's move in design units, whether the stream is the one above)
  const struct {
    const char* name;
    double dx, dy;
    bool same;
  } cases[] = {
      {"moved by 1 mm and -2 mm", 10000, -20000, true},
      {"mismatch: not moved", 0, 0, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The new design's source gives no shift, so its places are used as written.
    const ViewerRecordSource sources[] = {{&oldSource, row.dx, row.dy}, {&newSource}};
    MemoryFile out("records");
    const ViewerRecords records = WriteViewerRecords(sources, out, {});
    // The stacks and the record count do not depend on the shift, so only the stream tells the two
    // rows apart.
    EXPECT_EQ(records.stacks, (std::vector<ViewerRecordStack>{kSquarePad, kArc, kRoundVia}));
    EXPECT_EQ(records.records, 4u);
    EXPECT_EQ(Decode(out.Bytes(), records.stacks) == moved, row.same);
  }
}

}  // namespace
}  // namespace laytint
