// The scan cut into pieces read on their own threads gives exactly what one read from the top
// gives: checked against a plain record-by-record scan written here, with cuts at every byte
// around the lines that change the scan's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "design/design_record.h"
#include "design/line_reader.h"
#include "design/net_config.h"
#include "design/scan_design.h"
#include "layers/layer_table.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "util/number_text.h"

namespace laytint {
namespace {

// Lines split by hand: CR LF, lone CR and lone LF end a line; a last unterminated line counts.
struct PlainLine {
  // The line without its terminator.
  std::string text;
  // The byte offset of the line's first character, which is what LineReader::LineOffset and the
  // scan's section offsets report.
  std::uint64_t offset;
};
// Each CR or LF ends a line, and a CR directly followed by LF ends just one. For example "a\n\rb"
// gives "a" at 0, an empty line at 2 and "b" at 3.
std::vector<PlainLine> PlainLines(const std::string& bytes) {
  std::vector<PlainLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back({bytes.substr(start, i - start), start});
    // Skipping the LF of a CR LF keeps it from ending an extra empty line.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A file that ends with a terminator gets no empty last line, because start then equals the
  // size.
  if (start < bytes.size()) lines.push_back({bytes.substr(start), start});
  return lines;
}

// The scan as the rules state it, one record after another.
DesignScan PlainScan(const std::string& bytes) {
  // Applies each rule one line after another with no buffering or cutting, and every piece-wise
  // result must match it bit for bit.
  DesignScan result;
  DesignExtents& e = result.scan.extents;
  // Minima start at 10000000 and maxima at 0. A wholly negative design therefore keeps its maxima
  // at 0, and one lying beyond 10000000 keeps its minima there.
  e = {.minX = 10000000, .maxX = 0, .minY = 10000000, .maxY = 0};
  bool taken = false;
  bool inData = false;
  bool stopped = false;
  for (const PlainLine& plain : PlainLines(bytes)) {
    const std::string& line = plain.text;
    // The first #NETCFG anywhere in the file counts, before #DATA or after #RATS alike, which is
    // why this check comes before the stopped check.
    if (!result.netSectionOffset && StartsWith(line, "#NETCFG"))
      result.netSectionOffset = plain.offset;
    if (stopped) continue;
    // #RATS stops the scan even when no #DATA came first. Its offset is kept, and later lines
    // change nothing but the net offset.
    if (StartsWith(line, "#RATS")) {
      stopped = true;
      result.sections.rats = plain.offset;
    }
    // Only the first #DATA before any #RATS opens the section and sets its offset; a later one
    // changes nothing.
    if (StartsWith(line, "#DATA") && !stopped && !inData) {
      inData = true;
      result.sections.data = plain.offset;
    }
    // Kinds are matched by prefix, so "LINEX" counts as a LINE record.
    if (stopped || !inData || !(StartsWith(line, "LINE") || StartsWith(line, "ARC"))) continue;
    // Fewer than 12 fields means field 11 is missing. Such a record marks no layer, moves no
    // extent and leaves taken as it was.
    if (CountFields(line) < 12) continue;
    // These prefixes pick group "1" and any other LINE or ARC record gets group "16". Two spaces
    // after the kind make field 1 empty, so such a record falls in group 16.
    const bool groupOne = StartsWith(line, "LINE 1 ") || StartsWith(line, "LINE 33") ||
                          StartsWith(line, "LINE 3 ") || StartsWith(line, "ARC 1 ") ||
                          StartsWith(line, "ARC 33") || StartsWith(line, "ARC 3 ");
    taken = true;
    // LayerNumberOf turns the group and the mask text in field 5 into the number whose flag is
    // set.
    result.scan.presence
        .flags[static_cast<std::size_t>(LayerNumberOf(groupOne ? "1" : "16", FieldOf(line, 5)))] =
        true;
    // Fields 8 to 11 give two points. An ARC's later fields are never read, so they never bound
    // the extents.
    const double x1 = ReadDecimalGeneral(FieldOf(line, 8));
    const double y1 = ReadDecimalGeneral(FieldOf(line, 9));
    const double x2 = ReadDecimalGeneral(FieldOf(line, 10));
    const double y2 = ReadDecimalGeneral(FieldOf(line, 11));
    // Argument order matters for zeros: std::max and std::min return their first argument when the
    // two compare equal. So max(0, -0) gives 0 while max(-0, 0) gives -0, and Describe tells the
    // two apart.
    e.maxX = std::max(e.maxX, std::max(x1, x2));
    e.maxY = std::max(e.maxY, std::max(y1, y2));
    e.minX = std::min(e.minX, std::min(x1, x2));
    e.minY = std::min(e.minY, std::min(y1, y2));
  }
  // When nothing was taken, the fixed empty-design extents replace the starting values.
  if (!taken) e = {.minX = 100000, .maxX = 2000000, .minY = 100000, .maxY = 1500000};
  return result;
}

// Bit for bit: 0 and -0 differ here.
std::string Describe(const DesignScan& scan) {
  // Each extent is written as its 64-bit pattern, so values equal as doubles but with zeros of
  // different sign still differ. The marked layers and the three offsets follow.
  const DesignExtents& e = scan.scan.extents;
  std::string text;
  for (const double v : {e.minX, e.maxX, e.minY, e.maxY}) {
    text += std::to_string(std::bit_cast<std::uint64_t>(v));
    text += ' ';
  }
  text += "marked";
  for (int n = 0; n <= 70; ++n) {
    if (!scan.scan.presence.IsSet(n)) continue;
    text += ' ';
    text += std::to_string(n);
  }
  for (const auto& [name, offset] :
       {std::pair{" data at ", scan.sections.data}, std::pair{" rats at ", scan.sections.rats}}) {
    // An absent offset is written as "no" before the section's label.
    text += offset ? name + std::to_string(*offset) : std::string(" no") + name;
  }
  if (scan.netSectionOffset) {
    text += " net at ";
    text += std::to_string(*scan.netSectionOffset);
  } else {
    text += " no net";
  }
  return text;
}

// Runs ScanInPieces on the given cuts with no progress callback; nets says whether the #NETCFG
// offset is sought.
DesignScan Pieces(const std::string& path, std::vector<std::uint64_t> cuts, bool nets) {
  return scan_pieces::ScanInPieces(path, cuts, nets, {});
}

void ExpectSameWithEveryCut(const std::string& bytes, const std::string& path) {
  const DesignScan plain = PlainScan(bytes);
  DesignScan withoutNets = plain;
  // With nets off the scan must report no net offset, so the expected result drops it.
  withoutNets.netSectionOffset.reset();
  // Cuts run from 0 to one past the file's end, so a cut at the end and one beyond it are both
  // tried.
  for (std::uint64_t cut = 0; cut <= bytes.size() + 1; ++cut) {
    EXPECT_EQ(Describe(Pieces(path, {cut}, true)), Describe(plain)) << "cut at " << cut;
    EXPECT_EQ(Describe(Pieces(path, {cut}, false)), Describe(withoutNets)) << "cut at " << cut;
  }
}

struct CutCase {
  const char* name;
  std::string design;
};

void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class ScanCutTest : public ::testing::TestWithParam<CutCase> {};

// Every byte of these small designs is tried as the cut, so the cut falls on, before and after
// each line that changes the scan's state and inside each CR LF.
TEST_P(ScanCutTest, EveryCutGivesTheScanFromTheTop) {
  testing::ScratchDir dir;
  ExpectSameWithEveryCut(GetParam().design, dir.Write("cut.ORV", GetParam().design));
}

// The cases put markers in odd places: rats before data, a net section before data, and markers
// that are not at a line start or have text after them. They also mix terminators and use zeros of
// both signs and very long or short records.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanCutTest,
    ::testing::Values(
        CutCase{"RecordsBeforeAndAfterData",
                "LINE 1 0 0 0 1 0 0 7 7 7 7\r\n#DATA\r\nLINE 1 0 0 0 2 0 0 50 60 70 80\r\n"
                "ARC 16 0 0 0 200 100 0 5000 6000 4000 6000 9 9\r\n#RATS\r\n"
                "LINE 16 0 0 0 1 0 0 9 9 99999 99999\r\n#NETCFG\r\nNET  :  <A>\r\n#END\r\n"},
        CutCase{"RatsBeforeData",
                "LINE 1 0 0 0 1 0 0 1 1 2 2\r#RATS\r#DATA\rLINE 1 0 0 0 1 0 0 1 1 2 2\r"},
        CutCase{"NetSectionBeforeData",
                "#NETCFG first\n#DATA\nLINE 33 0 0 0 4 0 0 -1 -2 3 4\n#NETCFG second\n#RATS\n"},
        CutCase{"NoDataSection", "LINE 1 0 0 0 1 0 0 1 1 2 2\r\nARC 1 0 0 0 1 0 0 1 1 2 2 0 0"},
        CutCase{"NoRats",
                "#DATA\nLINE 1 0 0 0 8000 0 0 -0 0 -0 0\nLINE 3 0 0 0 8000 0 0 0 -0 0 -0"},
        CutCase{"LoneCrThenLf",
                "#DATA\r\n\rLINE 1 0 0 0 8 0 0 5 6 7 8\n\r\nLINE 1 0 0 0 4 0 0 1 2 3 4\r"},
        CutCase{"EmptyLinesAroundMarkers", "\r\n\r\n#DATA\r\r\n\n#RATS\r\n\r\n#NETCFG\r\n"},
        CutCase{"MarkersAreWholeLineStarts",
                "x#DATA\r\nLINE 1 0 0 0 1 0 0 1 1 2 2\r\n#DATA2\r\nLINE 1 0 0 0 2 0 0 3 3 4 4\r\n"
                "x#RATS\r\n#RATSX\r\nLINE 1 0 0 0 4 0 0 9 9 9 9\r\n"},
        CutCase{"ZeroSignsAcrossTheCut",
                "#DATA\r\nLINE 1 0 0 0 1 0 0 5 5 6 6\r\nLINE 1 0 0 0 1 0 0 -0 -0 0 0\r\n"
                "LINE 1 0 0 0 1 0 0 0 0 -0 -0\r\nLINE 1 0 0 0 1 0 0 -3 -3 -0 -0\r\n"},
        CutCase{"LongAndShortRecords",
                "#DATA\nLINE 1 0 0 0 80000000 200000000000 0 123456789012 -98765432109 "
                "12345678901234567890 1e3 and more fields after the ones read\n"
                "LINE 1 0 0 0 1 0 0 1 2 3\nARC 1 0 0 0 1 0 0 +5 .5 5. 2.5e1 0 0\n"}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

// A random design with every record kind, odd fields and all three terminators.
std::string RandomDesign(std::uint32_t seed, int lineCount) {
  // pick(n) draws a number from 0 to n - 1 by modulo.
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Kinds other than LINE and ARC must be ignored, while "LINEX 1 " counts as a LINE by prefix.
  const char* const kinds[] = {"LINE 1 ",  "LINE 33 ", "LINE 3 ", "LINE 16 ",
                               "LINE 48 ", "ARC 1 ",   "ARC 18 ", "TMP 0 ",
                               "VIA 2 ",   "PAD 1 ",   "SSS 0 ",  "LINEX 1 "};
  const char* const masks[] = {"8000", "4000", "1", "80000000", "2", "080", "x", ""};
  const char* const numbers[] = {"0",   "-0",   "12", "-345", "9999999", "100000000", "+7",
                                 "1.5", "-2e3", "",   "x5",   "0012",    "-"};
  const char* const markers[] = {"#DATA", "#RATS", "#NETCFG", "#END", "#DATAX", ""};
  // CR LF comes three times in five, and LF and CR once each.
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string text;
  for (int i = 0; i < lineCount; ++i) {
    // One line in 40 is a section marker, an unknown marker or an empty line instead of a record.
    if (pick(40) == 0) {
      text += markers[pick(6)];
    } else {
      text += kinds[pick(12)];
      // Lines carry 8 to 17 fields with kind and type included. So one with fewer than 12 is
      // skipped by the scan unless a double space lifts its count.
      const int fields = 8 + pick(10);
      for (int f = 2; f < fields; ++f) {
        // Field 5 is the mask that picks the layer, so it draws from texts that include bad and
        // empty ones.
        if (f == 5) {
          text += masks[pick(8)];
        } else if (pick(3) == 0) {
          text += numbers[pick(13)];
        } else {
          text += std::to_string(static_cast<int>(random() % 4000000) - 200000);
        }
        // One separator in 50 is two spaces, which adds an empty field and moves every later field
        // one place on.
        if (f + 1 < fields) text += pick(50) == 0 ? "  " : " ";
      }
    }
    text += ends[pick(5)];
  }
  return text;
}

TEST(ScanPiecesTest, RandomDesignsCutAnywhere) {
  testing::ScratchDir dir;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string bytes = RandomDesign(seed, 3000);
    const std::string path = dir.Write("random.ORV", bytes);
    const DesignScan plain = PlainScan(bytes);
    std::mt19937_64 random(seed);
    for (int trial = 0; trial < 6; ++trial) {
      // Each trial uses one to three cuts drawn anywhere from 0 to the file size, sorted and
      // possibly equal.
      std::vector<std::uint64_t> cuts(static_cast<std::size_t>(1 + trial % 3));
      for (std::uint64_t& cut : cuts) cut = random() % (bytes.size() + 1);
      std::sort(cuts.begin(), cuts.end());
      EXPECT_EQ(Describe(Pieces(path, cuts, true)), Describe(plain)) << "seed " << seed;
    }
  }
}

// The example board must hold a net section so that its offset is compared too. The step gives
// about 50 cuts spread over the file.
TEST(ScanPiecesTest, SampleBoardCutAtManyPlaces) {
  const std::string path = std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV";
  const std::string bytes = testing::ReadBytes(path);
  ASSERT_FALSE(bytes.empty());
  const DesignScan plain = PlainScan(bytes);
  ASSERT_TRUE(plain.netSectionOffset);
  for (std::uint64_t cut = 0; cut <= bytes.size(); cut += bytes.size() / 50 + 1) {
    EXPECT_EQ(Describe(Pieces(path, {cut}, true)), Describe(plain)) << "cut at " << cut;
  }
  // ScanDesignForLoad, called with no cuts, must agree as well.
  EXPECT_EQ(Describe(ScanDesignForLoad(path)), Describe(plain));
}

// A file past the size that is cut by default: both halves report, the figures never go back,
// and ScanDesign agrees with the plain scan.
TEST(ScanPiecesTest, LargeFileIsCutAndReportsFromBothHalves) {
  // Random designs are appended with fresh seeds until the file passes kParallelMinBytes by at
  // least 1000 bytes.
  std::string bytes;
  std::uint32_t seed = 77;
  while (bytes.size() < scan_pieces::kParallelMinBytes + 1000) bytes += RandomDesign(seed++, 2000);
  testing::ScratchDir dir;
  const std::string path = dir.Write("large.ORV", bytes);
  // This size gets one default cut when the machine reports two or more hardware threads and none
  // otherwise; hardware_concurrency may also report 0.
  ASSERT_EQ(scan_pieces::DefaultCuts(bytes.size()).size(),
            std::thread::hardware_concurrency() < 2 ? 0u : 1u);
  std::vector<std::uint64_t> reports;
  const ScanResult result = ScanDesign(path, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, bytes.size());
    reports.push_back(done);
  });
  // ScanDesign returns only extents and presence, so the section and net offsets are emptied on
  // both sides before comparing.
  DesignScan wrapped{result, {}, {}};
  DesignScan plain = PlainScan(bytes);
  plain.sections = {};
  plain.netSectionOffset.reset();
  EXPECT_EQ(Describe(wrapped), Describe(plain));
  // Reports from both pieces are combined so that the done figure never goes back.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

// What the progress report throws ends the scan of every piece and reaches the caller.
TEST(ScanPiecesTest, ThrowFromProgressEndsAllPieces) {
  // No other code throws this type, so only the callback's throw can satisfy the expectation.
  struct Cancelled {};
  std::string bytes = "#DATA\r\n";
  for (int i = 0; i < 20000; ++i) bytes += "LINE 1 0 0 0 8000 0 0 1 2 3 4\r\n";
  testing::ScratchDir dir;
  const std::string path = dir.Write("cancel.ORV", bytes);
  int calls = 0;
  // Cuts at a third and at two thirds make three pieces reading at once.
  EXPECT_THROW(scan_pieces::ScanInPieces(path, {bytes.size() / 3, 2 * bytes.size() / 3}, true,
                                         [&](std::uint64_t, std::uint64_t) {
                                           ++calls;
                                           throw Cancelled{};
                                         }),
               Cancelled);
  // The first throw ends every piece before any other report reaches the callback.
  EXPECT_EQ(calls, 1);
}

// Each line belongs to exactly one range, whatever the cuts.
TEST(LineReaderRangeTest, RangesTogetherReadEveryLineOnce) {
  // Builds 400 lines of 0 to 6 letters with random terminators, then an unterminated last line.
  std::string bytes;
  std::mt19937 random(5);
  const char* const ends[] = {"\r\n", "\r", "\n"};
  for (int i = 0; i < 400; ++i) {
    bytes += std::string(random() % 7, static_cast<char>('a' + i % 26)) + ends[random() % 3];
  }
  bytes += "last";
  testing::ScratchDir dir;
  const std::string path = dir.Write("ranges.ORV", bytes);
  const std::vector<PlainLine> plain = PlainLines(bytes);
  // For each cut the file is read as [0, cut) and [cut, end). A line belongs to the range that
  // holds its first byte, so the two ranges together must give each plain line once, in order and
  // at its offset.
  for (std::uint64_t cut = 0; cut <= bytes.size() + 1; ++cut) {
    std::vector<std::string> texts;
    std::vector<std::uint64_t> offsets;
    for (const auto& [begin, end] : {std::pair<std::uint64_t, std::uint64_t>{0, cut},
                                     std::pair<std::uint64_t, std::uint64_t>{cut, UINT64_MAX}}) {
      LineReader reader(path, begin, end);
      std::string_view line;
      while (reader.Next(line)) {
        texts.emplace_back(line);
        offsets.push_back(reader.LineOffset());
        EXPECT_GE(reader.LineOffset(), begin);
        EXPECT_LT(reader.LineOffset(), end);
      }
    }
    ASSERT_EQ(texts.size(), plain.size()) << "cut at " << cut;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(texts[i], plain[i].text) << "cut at " << cut;
      EXPECT_EQ(offsets[i], plain[i].offset) << "cut at " << cut;
    }
  }
}

// The colour line <7> <1> is the sixth line after the NET line, so the entry's number is 7.
TEST(NetConfigAtTest, ReadsTheSectionAtTheOffsetLikeTheSearchFromTheTop) {
  const std::string bytes =
      "#DATA\r\n#RATS\r\n#NETCFG\r\nNET  :  <A>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n<7> <1>\r\n#END\r\n";
  testing::ScratchDir dir;
  const std::string path = dir.Write("nets.ORV", bytes);
  NetColourNumbers searched{-1, 9};
  ReadNetConfig(path, searched);
  NetColourNumbers atOffset{-1, 9};
  // Reading from the section's own offset must give what the search from the top gives.
  ReadNetConfigAt(path, bytes.find("#NETCFG"), atOffset);
  EXPECT_EQ(atOffset, searched);
  EXPECT_EQ(atOffset, (NetColourNumbers{-1, 7}));
  // An offset that no longer holds the section: the whole file is searched.
  NetColourNumbers stale{-1, 9};
  ReadNetConfigAt(path, 0, stale);
  EXPECT_EQ(stale, searched);
}

}  // namespace
}  // namespace laytint
