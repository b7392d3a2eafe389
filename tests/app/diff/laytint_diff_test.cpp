// laytint-diff through the real program: what it tells of two revisions of a small board, each
// edit seen on exactly the layers whose plot it changes and nowhere else, and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "support/files.h"
#include "support/ink_compare.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::CompareInk;
using testing::DecodePpm;
using testing::Quote;
using testing::ReadBytes;
using testing::RgbImage;
using testing::RunCommand;
using testing::ScratchDir;

CommandResult Diff(const std::string& arguments) {
  return RunCommand(Quote(LAYTINT_DIFF_EXE) + " " + arguments);
}

// Nets GND, VCC, SIG: their entries, numbered 1, 2, 3 in the order given.
Lines NetSection(const Lines& names) {
  Lines lines{"#NETCFG"};
  for (const std::string& name : names) {
    lines.insert(lines.end(),
                 {"NET  :  <" + name + ">", "  CLASS  :  <SIGNAL>", "  WIDTH  :  <2500>",
                  "  CLEAR  :  <2000>", "  PINS  :  <2>", "  TOPOLOGY  :  <0>", "<1> <1> <0>"});
  }
  lines.push_back("#END");
  return lines;
}

// A small board: its outline, tracks on TOP1 and BOT1, a top surface pad, a through via, a
// rats line, a hole before the data section (drawn by the hole pass alone).
constexpr std::size_t kTopTrack = 7;     // TOP1, net 1 (GND)
constexpr std::size_t kSecondTrack = 8;  // TOP1, net 2 (VCC)
constexpr std::size_t kPadShaper = 10;   // the line before the surface pad
constexpr std::size_t kSurfacePad = 11;  // TOP1 only, net 1
constexpr std::size_t kVia = 13;         // through, net 3 (SIG)
constexpr std::size_t kRatsLine = 14;    // RATSB, net 2
constexpr std::size_t kRatsMarker = 15;
constexpr std::size_t kOutlineEdge = 4;

Lines Board() {
  Lines lines{
      "#ORVAL PCB DATA",
      "SSS 1 0 124 222e0 222e0 0 0 0 0 7d00 0 7d0 a410 0",
      "#DATA",
      "LINE 16 0 0 0 200 2000 0 100000 100000 900000 100000",
      "LINE 16 0 0 0 200 2000 0 900000 100000 900000 700000",
      "LINE 16 0 0 0 200 2000 0 900000 700000 100000 700000",
      "LINE 16 0 0 0 200 2000 0 100000 700000 100000 100000",
      "LINE 1 0 0 1 80000000 3000 0 200000 200000 400000 200000",
      "LINE 1 0 0 2 80000000 3000 0 200000 300000 400000 300000",
      "LINE 1 0 0 2 8000 3000 0 200000 400000 400000 400000",
      "TMP 0 0",
      "PAD 1 1 3 1 500000 300000 0 1200 2000 0 0 0 1300 2100 0 0 0 0 0 0 257 0 0 0 0 0 80000000",
      "TMP 0 0",
      "VIA 1 1 2 3 600000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 1800 3000 500 "
      "4352 2100 3400 0 0 0 80008000",
      "LINE 16 0 0 2 1 0 0 200000 600000 385000 331500",
      "#RATS"};
  const Lines nets = NetSection({"GND", "VCC", "SIG"});
  lines.insert(lines.end(), nets.begin(), nets.end());
  return lines;
}

std::string Joined(const Lines& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t space = line.find(' ', at);
    fields.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
    if (space == std::string::npos) return fields;
    at = space + 1;
  }
}

std::string Unfields(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
  return line;
}

std::string WithField(const std::string& line, std::size_t index, const std::string& value) {
  std::vector<std::string> fields = Fields(line);
  fields[index] = value;
  return Unfields(fields);
}

bool IsRecord(const std::string& line) {
  return line.starts_with("LINE ") || line.starts_with("ARC ") || line.starts_with("SOP ") ||
         line.starts_with("PAD ") || line.starts_with("VIA ") || line.starts_with("SSS ");
}

// Every record moved by (dx, dy) design units.
Lines Shifted(Lines lines, long dx, long dy) {
  for (std::string& line : lines) {
    if (!IsRecord(line)) continue;
    std::vector<std::string> fields = Fields(line);
    const auto add = [&](std::size_t index, long by) {
      fields[index] = std::to_string(std::stol(fields[index]) + by);
    };
    const auto addHex = [&](std::size_t index, long by) {
      char text[32];
      std::snprintf(text, sizeof text, "%lx", std::stol(fields[index], nullptr, 16) + by);
      fields[index] = text;
    };
    if (line.starts_with("LINE ") || line.starts_with("SOP ")) {
      add(8, dx), add(9, dy), add(10, dx), add(11, dy);
    } else if (line.starts_with("ARC ")) {
      add(8, dx), add(9, dy), add(10, dx), add(11, dy), add(12, dx), add(13, dy);
    } else if (line.starts_with("SSS ")) {
      addHex(4, dx), addHex(5, dy);
    } else {
      add(5, dx), add(6, dy);
    }
    line = Unfields(fields);
  }
  return lines;
}

class LaytintDiffTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return folder_.Write(name, bytes);
  }
  std::string Write(const std::string& name, const Lines& lines) {
    return Write(name, Joined(lines));
  }
  // The board as before.ORV and, as after.ORV, its revision without the surface pad: the
  // designs as the program's last two arguments, a space before them.
  std::string WritePadDeleted() {
    Lines revision = Board();
    revision.erase(revision.begin() + kSurfacePad);
    return " " + Quote(Write("before.ORV", Board())) + " " + Quote(Write("after.ORV", revision));
  }

  ScratchDir folder_;
};

// One line of the summary, as it lines up the counts.
std::string Row(const std::string& layer, int added, int removed, int reassigned) {
  return layer + std::string(std::max<std::size_t>(8, layer.size()) + 1 - layer.size(), ' ') + "+" +
         std::to_string(added) + " -" + std::to_string(removed) + " ~" +
         std::to_string(reassigned) + "\n";
}

std::string Total(int layers, int added, int removed, int reassigned) {
  return std::to_string(layers) + (layers == 1 ? " layer" : " layers") + " changed, " +
         std::to_string(added) + " added, " + std::to_string(removed) + " removed, " +
         std::to_string(reassigned) + " reassigned\n";
}

// The line of the nets touched, as it lists them.
std::string Nets(const std::string& nets) { return "nets touched: " + nets + "\n"; }

// What standard error says of a drawing written to `paths`.
std::string Wrote(const std::vector<std::string>& paths) {
  std::string line = "laytint-diff: wrote ";
  for (std::size_t i = 0; i < paths.size(); ++i) line += (i > 0 ? ", '" : "'") + paths[i] + "'";
  return line + "\n";
}

TEST_F(LaytintDiffTest, DesignAgainstItselfIsNoChange) {
  const std::string board = Write("board.ORV", Board());
  const CommandResult run = Diff(Quote(board) + " " + Quote(board));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Total(0, 0, 0, 0));
  EXPECT_EQ(run.err, Wrote({folder_.Path("board_DIFF.PDF")}));
}

// Revisions that draw the same, however the file says it: the exit status is 0 and nothing is
// counted. One row is a change the reader does not ignore, which must be seen.
struct SameDrawingCase {
  const char* name;
  std::function<std::string()> revision;
  bool same;
};

void PrintTo(const SameDrawingCase& same, std::ostream* out) { *out << same.name; }

class SameDrawing : public LaytintDiffTest,
                    public ::testing::WithParamInterface<SameDrawingCase> {};

TEST_P(SameDrawing, IsNoChange) {
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", GetParam().revision());
  const CommandResult run = Diff(Quote(before) + " " + Quote(after));
  if (GetParam().same) {
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, Total(0, 0, 0, 0));
  } else {
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out, Total(0, 0, 0, 0));
  }
  EXPECT_EQ(run.err, Wrote({folder_.Path("after_DIFF.PDF")}));
}

// The data records in another order, each pad with the line before it that shapes it.
std::string Shuffled() {
  const Lines board = Board();
  std::vector<Lines> blocks;
  for (std::size_t i = 3; i < kRatsMarker; ++i) {
    if (board[i].starts_with("TMP")) {
      blocks.push_back({board[i], board[i + 1]});
      ++i;
    } else {
      blocks.push_back({board[i]});
    }
  }
  std::mt19937 random(7);
  std::shuffle(blocks.begin(), blocks.end(), random);
  Lines lines(board.begin(), board.begin() + 3);
  for (const Lines& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
  lines.insert(lines.end(), board.begin() + kRatsMarker, board.end());
  return Joined(lines);
}

// The nets listed in another order, the records' nets numbered to match.
std::string NetsRenumbered() {
  Lines lines = Board();
  const std::string renumbered[] = {"", "2", "3", "1"};  // GND 1 -> 2, VCC 2 -> 3, SIG 3 -> 1
  for (std::size_t i = 3; i < kRatsMarker; ++i) {
    if (lines[i].starts_with("TMP") || lines[i].starts_with("SSS")) continue;
    const std::string net = Fields(lines[i])[4];
    if (net != "0") lines[i] = WithField(lines[i], 4, renumbered[std::stoi(net)]);
  }
  lines.resize(kRatsMarker + 1);
  const Lines nets = NetSection({"SIG", "GND", "VCC"});
  lines.insert(lines.end(), nets.begin(), nets.end());
  return Joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Revisions, SameDrawing,
    ::testing::Values(
        SameDrawingCase{"RecordsShuffled", Shuffled, true},
        SameDrawingCase{"LfLineEnds", [] { return Joined(Board(), "\n"); }, true},
        SameDrawingCase{"SpacesAfterTheLastField",
                        [] {
                          Lines lines = Board();
                          for (std::string& line : lines) {
                            if (IsRecord(line) || line.starts_with("TMP")) line += "  ";
                          }
                          return Joined(lines);
                        },
                        true},
        SameDrawingCase{"NamedNetsRenumbered", NetsRenumbered, true},
        // Mismatch row: a doubled space inside a record moves its fields; it must be seen.
        SameDrawingCase{"DoubledSpaceInsideARecord",
                        [] {
                          Lines lines = Board();
                          lines[kTopTrack].replace(lines[kTopTrack].find(" 200000"), 1, "  ");
                          return Joined(lines);
                        },
                        false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// One edit each, told on exactly the layers whose plot it changes, and nowhere else.
struct EditCase {
  const char* name;
  std::function<void(Lines&)> edit;
  std::string expected;  // the standard output
};

void PrintTo(const EditCase& edit, std::ostream* out) { *out << edit.name; }

class SingleEdit : public LaytintDiffTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SingleEdit, IsToldOnItsLayersOnly) {
  Lines revision = Board();
  GetParam().edit(revision);
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", revision);
  const CommandResult run = Diff(Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, GetParam().expected);
  EXPECT_EQ(run.err, Wrote({folder_.Path("after_DIFF.PDF")}));
}

// A hole of the data section is marked on every copper, resist and plane layer that marks
// holes, and drawn by the hole pass.
std::string HoleAddedEverywhere() {
  std::string rows;
  for (int i = 1; i <= 12; ++i) rows += Row("TOP" + std::to_string(i), 1, 0, 0);
  rows += Row("VDD1", 1, 0, 0) + Row("VDD2", 1, 0, 0);
  for (int i = 1; i <= 12; ++i) rows += Row("BOT" + std::to_string(i), 1, 0, 0);
  rows += Row("GND1", 1, 0, 0) + Row("GND2", 1, 0, 0) + Row("REGISTA", 1, 0, 0) +
          Row("REGISTB", 1, 0, 0) + Row("holes", 1, 0, 0);
  return rows + Total(31, 31, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SingleEdit,
    ::testing::Values(
        EditCase{"TrackMoved",
                 [](Lines& l) {
                   l[kTopTrack] = WithField(WithField(l[kTopTrack], 9, "210000"), 11, "210000");
                 },
                 Row("TOP1", 1, 1, 0) + Total(1, 1, 1, 0) + Nets("GND +1 -1 ~0")},
        EditCase{"TrackWidened", [](Lines& l) { l[kTopTrack] = WithField(l[kTopTrack], 6, "4000"); },
                 Row("TOP1", 1, 1, 0) + Total(1, 1, 1, 0) + Nets("GND +1 -1 ~0")},
        EditCase{"TrackToAnotherNet",
                 [](Lines& l) { l[kSecondTrack] = WithField(l[kSecondTrack], 4, "1"); },
                 Row("TOP1", 0, 0, 1) + Total(1, 0, 0, 1) + Nets("GND +0 -0 ~1, VCC +0 -0 ~1")},
        // The top surface pad draws its land on TOP1 and a check cross on METALUA.
        EditCase{"PadDeleted", [](Lines& l) { l.erase(l.begin() + kSurfacePad); },
                 Row("TOP1", 0, 1, 0) + Row("METALUA", 0, 1, 0) + Total(2, 0, 2, 0) +
                     Nets("GND +0 -2 ~0")},
        // A top metal-mask opening in the line before: METALUA draws the land, not the cross.
        EditCase{"PadReshapedByTheLineBefore", [](Lines& l) { l[kPadShaper] = "TMP 0 ffff8000"; },
                 Row("METALUA", 1, 1, 0) + Total(1, 1, 1, 0) + Nets("GND +1 -1 ~0")},
        // A through via: its lands, the planes' clearance rings and its hole.
        EditCase{"ViaToAnotherNet", [](Lines& l) { l[kVia] = WithField(l[kVia], 4, "1"); },
                 Row("TOP1", 0, 0, 1) + Row("VDD1", 0, 0, 1) + Row("VDD2", 0, 0, 1) +
                     Row("BOT1", 0, 0, 1) + Row("GND1", 0, 0, 1) + Row("GND2", 0, 0, 1) +
                     Row("holes", 0, 0, 1) + Total(7, 0, 0, 7) +
                     Nets("GND +0 -0 ~7, SIG +0 -0 ~7")},
        EditCase{"HoleAddedBeforeTheData",
                 [](Lines& l) {
                   l.insert(l.begin() + 1, "SSS 1 0 124 30d40 30d40 0 0 0 0 7d00 0 7d0 a410 0");
                 },
                 Row("holes", 1, 0, 0) + Total(1, 1, 0, 0)},
        EditCase{"HoleAdded",
                 [](Lines& l) {
                   l.insert(l.begin() + kRatsMarker,
                            "SSS 1 0 124 30d40 30d40 0 0 0 0 7d00 0 7d0 a410 0");
                 },
                 HoleAddedEverywhere()},
        EditCase{"RatsLineChanged",
                 [](Lines& l) { l[kRatsLine] = WithField(l[kRatsLine], 10, "390000"); },
                 Row("RATSB", 1, 1, 0) + Total(1, 1, 1, 0) + Nets("VCC +1 -1 ~0")},
        EditCase{"RecordDoubled", [](Lines& l) { l.insert(l.begin() + kTopTrack, l[kTopTrack]); },
                 Row("TOP1", 1, 0, 0) + Total(1, 1, 0, 0) + Nets("GND +1 -0 ~0")}),
    [](const auto& tested) { return std::string(tested.param.name); });

// What a strict UTF-8 reader takes from a report: python's json reads the file as UTF-8 and
// prints the values asked for, one a line; its exit status is 1 and its standard error says
// why when the bytes are no UTF-8 or no JSON.
CommandResult ReadJson(const std::string& path, const std::string& values) {
  return RunCommand("python3 -c " +
                    Quote("import json, sys\n"
                          "d = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'))\n"
                          "for v in [" +
                          values + "]: print(v)") +
                    " " + Quote(path));
}

TEST_F(LaytintDiffTest, JsonTellsLayersAndNets) {
  Lines revision = Board();
  revision[kVia] = WithField(revision[kVia], 4, "1");  // SIG -> GND
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", revision);
  const std::string expected =
      "{\"old\": \"" + before + "\", \"new\": \"" + after +
      "\", \"identical\": false, \"offset_mm\": [0, 0], \"layers\": {"
      "\"TOP1\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 3}, "
      "\"VDD1\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 0}, "
      "\"VDD2\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 0}, "
      "\"BOT1\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 1}, "
      "\"GND1\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 0}, "
      "\"GND2\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 0}, "
      "\"METALUA\": {\"added\": 0, \"removed\": 0, \"reassigned\": 0, \"unchanged\": 1}, "
      "\"OUTLB\": {\"added\": 0, \"removed\": 0, \"reassigned\": 0, \"unchanged\": 4}, "
      "\"RATSB\": {\"added\": 0, \"removed\": 0, \"reassigned\": 0, \"unchanged\": 1}, "
      "\"holes\": {\"added\": 0, \"removed\": 0, \"reassigned\": 1, \"unchanged\": 1}}, "
      "\"nets\": {\"GND\": {\"added\": 0, \"removed\": 0, \"reassigned\": 7}, "
      "\"SIG\": {\"added\": 0, \"removed\": 0, \"reassigned\": 7}}, \"renamed\": [], "
      "\"changes\": [";
  const CommandResult toOutput = Diff("--json - " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(toOutput.exitCode, 1) << toOutput.err;
  EXPECT_EQ(toOutput.out.substr(0, expected.size()), expected);
  const std::string report = folder_.Path("report.json");
  const CommandResult toFile =
      Diff("--json " + Quote(report) + " " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(toFile.exitCode, 1) << toFile.err;
  EXPECT_EQ(ReadBytes(report), toOutput.out);
  EXPECT_EQ(RunCommand("python3 -m json.tool " + Quote(report)).exitCode, 0);
  // The via, reassigned on each layer that draws it: a cluster each, in drawing order, centred
  // on the via (60 mm, 30 mm).
  const CommandResult changes =
      ReadJson(report,
               "*[(c['layer'], c['class'], c['nets'], c['elements'], "
               "(c['bbox_mm'][0] + c['bbox_mm'][2]) / 2, (c['bbox_mm'][1] + c['bbox_mm'][3]) / 2)"
               " for c in d['changes']]");
  std::string expectedChanges;
  for (const char* layer : {"TOP1", "VDD1", "VDD2", "BOT1", "GND1", "GND2", "holes"}) {
    expectedChanges +=
        "('" + std::string(layer) + "', 'reassigned', ['GND', 'SIG'], 1, 60.0, 30.0)\n";
  }
  EXPECT_EQ(changes.out, expectedChanges) << changes.err;
  // Mismatch row: the same designs in the other order differ.
  EXPECT_NE(Diff("--json - " + Quote(after) + " " + Quote(before)).out, expected);
}

// The JSON of a viewer's page (its script element's text), in a file of its own.
std::string PageJson(const std::string& page, const ScratchDir& folder) {
  const std::string start = "<script type=\"application/json\" id=\"laytint-plot\">\n";
  const std::size_t begin = page.find(start) + start.size();
  const std::string json = folder.Path("page.json");
  std::ofstream(json, std::ios::binary)
      << page.substr(begin, page.find("</script>", begin) - begin);
  return json;
}

TEST_F(LaytintDiffTest, JsonIsUtf8WhateverTheNamesAre) {
  // File names and a net name in CP932 (基板, 新基板 and 電源), as a Japanese Windows system
  // writes them; the net name holds a byte CP932 decodes to nothing, too.
  const std::string oldName = "\x8A\xEE\x94\xC2.ORV";
  const std::string newName = "\x90\x56\x8A\xEE\x94\xC2.ORV";
  const auto board = [](bool edited) {
    Lines lines = Board();
    if (edited) lines[kVia] = WithField(lines[kVia], 4, "1");  // SIG -> the first net
    lines.resize(kRatsMarker + 1);
    const Lines nets = NetSection({"\x93\x64\x8C\xB9\xA0", "VCC", "SIG"});
    lines.insert(lines.end(), nets.begin(), nets.end());
    return lines;
  };
  const std::string before = Write(oldName, board(false));
  const std::string after = Write(newName, board(true));
  const std::string report = folder_.Path("report.json");
  const CommandResult run =
      Diff("--format html --json " + Quote(report) + " " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string folder = before.substr(0, before.size() - oldName.size());
  const CommandResult read = ReadJson(report, "d['old'], d['new'], *sorted(d['nets'])");
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, folder + "基板.ORV\n" + folder + "新基板.ORV\nSIG\n電源\uFFFD\n");
  // The viewer's page holds the same names, as its script reads them.
  const CommandResult page =
      ReadJson(PageJson(ReadBytes(folder_.Path("\x90\x56\x8A\xEE\x94\xC2_DIFF.html")), folder_),
               "d['design'], d['diff']['old'], d['nets'][1]");
  EXPECT_EQ(page.exitCode, 0) << page.err;
  EXPECT_EQ(page.out, "基板.ORV → 新基板.ORV\n基板.ORV\n電源\uFFFD\n");
  // Mismatch row: the design's bytes as they are are no UTF-8, and the reader refuses them.
  const std::string raw = Write("raw.json", "{\"old\": \"" + oldName + "\"}");
  const CommandResult refused = ReadJson(raw, "d['old']");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("UnicodeDecodeError"), std::string::npos) << refused.err;
}

// The board with its first net (GND: the top track and the surface pad) under another name,
// and, when `edited`, its top track moved too.
Lines GndRenamed(bool edited) {
  Lines lines = Board();
  if (edited) lines[kTopTrack] = WithField(WithField(lines[kTopTrack], 9, "210000"), 11, "210000");
  lines.resize(kRatsMarker + 1);
  const Lines nets = NetSection({"GND_1", "VCC", "SIG"});
  lines.insert(lines.end(), nets.begin(), nets.end());
  return lines;
}

TEST_F(LaytintDiffTest, RenamedNetIsOneRename) {
  const std::string before = Write("before.ORV", Board());
  const std::string renamed = Write("renamed.ORV", GndRenamed(false));
  const CommandResult run = Diff("--summary-only --list " + Quote(before) + " " + Quote(renamed));
  EXPECT_EQ(run.exitCode, 1) << run.err;  // a rename is a change
  EXPECT_EQ(run.out, Total(0, 0, 0, 0) + "renamed GND → GND_1, 3 elements\n");
  const CommandResult json = Diff("--json - " + Quote(before) + " " + Quote(renamed));
  EXPECT_NE(json.out.find("\"identical\": false"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"nets\": {}, \"renamed\": [{\"old\": \"GND\", \"new\": \"GND_1\", "
                          "\"elements\": 3}], \"changes\": []}"),
            std::string::npos)
      << json.out;
  // The summary page tells it.
  const CommandResult text =
      RunCommand("pdftotext -f 1 -l 1 " + Quote(folder_.Path("renamed_DIFF.PDF")) + " -");
  // (The page's font draws "_" as a low line, which pdftotext reads as a combining one.)
  EXPECT_TRUE(std::regex_search(text.out, std::regex("renamed: GND → GND.+1 \\(3 elements\\)")))
      << text.out;
  // Mismatch row: renamed with its track moved too is no rename; each element is told.
  const std::string edited = Write("edited.ORV", GndRenamed(true));
  const CommandResult told = Diff("--summary-only " + Quote(before) + " " + Quote(edited));
  EXPECT_EQ(told.exitCode, 1) << told.err;
  EXPECT_EQ(told.out, Row("TOP1", 1, 1, 1) + Row("METALUA", 0, 0, 1) + Total(2, 1, 1, 2) +
                          Nets("GND +0 -1 ~2, GND_1 +1 -0 ~2"));
}

TEST_F(LaytintDiffTest, ListTellsEachClusterOfChanges) {
  // The old board with a second track 0.5 mm beside its top one (another net), both gone in
  // the new one, whose surface pad is gone too: the two tracks are one cluster, the pad's land
  // and its check cross one each.
  Lines old = Board();
  old.insert(old.begin() + kTopTrack + 1,
             "LINE 1 0 0 2 80000000 3000 0 200000 208000 400000 208000");
  Lines revision = Board();
  revision.erase(revision.begin() + kSurfacePad);
  revision.erase(revision.begin() + kTopTrack);
  const std::string before = Write("before.ORV", old);
  const std::string after = Write("after.ORV", revision);
  const CommandResult run = Diff("--summary-only --list " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out,
            Row("TOP1", 0, 3, 0) + Row("METALUA", 0, 1, 0) + Total(2, 0, 4, 0) +
                Nets("GND +0 -3 ~0, VCC +0 -1 ~0") +
                "  1  TOP1     removed  2  GND, VCC  x 19.85..40.15 mm, y 19.85..20.95 mm\n"
                "  2  TOP1     removed  1  GND       x 49.41..50.59 mm, y 29.01..30.99 mm\n"
                "  3  METALUA  removed  1  GND       x 49.40..50.60 mm, y 29.00..31.00 mm\n");
  // The summary page lists them after the nets.
  const std::string pdf = folder_.Path("changes.pdf");
  ASSERT_EQ(Diff("-o " + Quote(pdf) + " " + Quote(before) + " " + Quote(after)).exitCode, 1);
  const CommandResult text = RunCommand("pdftotext -layout -f 1 -l 1 " + Quote(pdf) + " -");
  EXPECT_EQ(text.err, "");
  EXPECT_TRUE(std::regex_search(
      text.out, std::regex("1 +TOP1 +removed +2 +GND, VCC +x 19.85..40.15 mm, y 19.85..20.95 mm")))
      << text.out;
  EXPECT_TRUE(std::regex_search(text.out, std::regex("\\* TOP1[^]*\\* METALUA[^]*OUTLB")))
      << text.out;
}

TEST_F(LaytintDiffTest, WholeBoardShiftIsFoundByItsOutline) {
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", Shifted(Board(), 10000, -25000));
  const CommandResult unaligned = Diff(Quote(before) + " " + Quote(after));
  EXPECT_EQ(unaligned.exitCode, 1) << unaligned.err;
  EXPECT_NE(unaligned.out.find("OUTLB    +4 -4 ~0\n"), std::string::npos) << unaligned.out;

  const CommandResult aligned = Diff("--align outline " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(aligned.exitCode, 0) << aligned.out << aligned.err;
  EXPECT_EQ(aligned.out, "offset 1 mm, -2.5 mm\n" + Total(0, 0, 0, 0));
  const CommandResult json = Diff("--align outline --json - " + Quote(before) + " " + Quote(after));
  EXPECT_NE(json.out.find("\"identical\": true, \"offset_mm\": [1, -2.5]"), std::string::npos)
      << json.out;

  // Shifted and with a track moved: the move alone is told.
  Lines moved = Shifted(Board(), 10000, -25000);
  moved[kTopTrack] = WithField(moved[kTopTrack], 8, "220000");
  const CommandResult edited =
      Diff("--align outline " + Quote(before) + " " + Quote(Write("moved.ORV", moved)));
  EXPECT_EQ(edited.exitCode, 1) << edited.err;
  EXPECT_EQ(edited.out, "offset 1 mm, -2.5 mm\n" + Row("TOP1", 1, 1, 0) + Total(1, 1, 1, 0) +
                            Nets("GND +1 -1 ~0"));
}

// The board with one record of every kind whose drawing has a point on a half design unit or
// far from the board: an SOP whose centre is a half unit, arcs, a through via drawing thermals
// on the planes, a slot with a negative half-offset and one whose half-offset stands for a value
// beyond 32 bits, a rats line.
Lines KindsBoard() {
  Lines lines = Board();
  const auto data = std::find(lines.begin(), lines.end(), "#RATS");
  lines.insert(
      data,
      {
          "SOP 1 0 0 1 80000000 0 0 210001 510000 250000 530003",
          "SOP 16 0 0 0 8000 0 0 300000 500001 320001 520000",
          "ARC 1 0 0 2 80000000 2500 0 700001 200000 650000 200001 650000 250003",
          "ARC 16 0 0 0 80000000 1500 0 520000 610000 500001 600000 480000 610001",
          "TMP 0 ffffc000",
          "VIA 1 1 2 1 650001 450001 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 1800 3000 500 "
          "4352 2100 3400 0 0 0 ffffffff",
          "SSS 1 0 124 a0000 7a120 0 0 ffffff9c 3e8 7d0 0 7d0 a410 1",
          "SSS 1 0 2124 b71b0 7a121 0 0 30d40 0 5dc 0 0 0 1",
          "LINE 16 0 0 1 1 0 0 300001 600000 650001 450001",
      });
  return lines;
}

// A whole board moved by any whole number of design units, compared with its outline aligned,
// is told as the unmoved comparison: nothing, or exactly the edit. One row moves a record a unit
// further than the board, which must be seen.
struct BoardMoveCase {
  const char* name;
  long dx;
  long dy;
  bool nudgeOneRecord = false;
};

void PrintTo(const BoardMoveCase& move, std::ostream* out) { *out << move.name; }

class BoardMove : public LaytintDiffTest, public ::testing::WithParamInterface<BoardMoveCase> {};

TEST_P(BoardMove, IsToldAsTheUnmovedComparison) {
  const BoardMoveCase& move = GetParam();
  const Lines board = KindsBoard();
  Lines edited = board;  // a track moved and the slot widened: two layers' worth of change
  edited[kTopTrack] = WithField(edited[kTopTrack], 8, "220000");
  const auto slot = std::find_if(edited.begin(), edited.end(), [](const std::string& line) {
    return line.starts_with("SSS 1 0 2124");
  });
  *slot = WithField(*slot, 10, "5dd");
  const std::string before = Write("before.ORV", board);
  const CommandResult unmoved = Diff(Quote(before) + " " + Quote(Write("edited.ORV", edited)));
  ASSERT_EQ(unmoved.exitCode, 1) << unmoved.err;

  Lines moved = Shifted(board, move.dx, move.dy);
  Lines movedEdited = Shifted(edited, move.dx, move.dy);
  if (move.nudgeOneRecord) {
    const auto sop = std::find_if(moved.begin(), moved.end(), [](const std::string& line) {
      return line.starts_with("SOP 1 ");
    });
    *sop = WithField(*sop, 8, std::to_string(std::stol(Fields(*sop)[8]) + 1));
  }
  const CommandResult same =
      Diff("--align outline " + Quote(before) + " " + Quote(Write("moved.ORV", moved)));
  const CommandResult edit = Diff("--align outline " + Quote(before) + " " +
                                  Quote(Write("moved-edited.ORV", movedEdited)));
  const auto counts = [](const std::string& out) { return out.substr(out.find('\n') + 1); };
  ASSERT_TRUE(same.out.starts_with("offset ")) << same.out << same.err;
  if (move.nudgeOneRecord) {
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_EQ(counts(same.out), Row("TOP1", 1, 1, 0) + Total(1, 1, 1, 0) + Nets("GND +1 -1 ~0"));
  } else {
    EXPECT_EQ(same.exitCode, 0) << same.out;
    EXPECT_EQ(counts(same.out), Total(0, 0, 0, 0));
  }
  EXPECT_EQ(edit.exitCode, 1) << edit.err;
  EXPECT_EQ(counts(edit.out), unmoved.out);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BoardMove,
    ::testing::Values(
        BoardMoveCase{"TenthOfAMillimetreRight", 1000, 0}, BoardMoveCase{"OddUnitsBothWays", 5, 3},
        BoardMoveCase{"OneMillimetreDown", 0, -10000}, BoardMoveCase{"OneMillimetreUp", 0, 10000},
        BoardMoveCase{"AcrossTheOrigin", -123457, -56701}, BoardMoveCase{"FarAway", 123400, 56700},
        BoardMoveCase{"OneRecordMovedFurtherIsSeen", 5, 3, true}),
    [](const ::testing::TestParamInfo<BoardMoveCase>& row) { return row.param.name; });

TEST_F(LaytintDiffTest, OutlinesNoTranslationMapsAreRefused) {
  Lines reshaped = Shifted(Board(), 10000, 0);
  reshaped[kOutlineEdge] = WithField(reshaped[kOutlineEdge], 10, "950000");
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", reshaped);
  const CommandResult run = Diff("--align outline " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "laytint-diff: no single translation maps the outline (OUTLB) of '" + before +
                         "' onto that of '" + after + "'; nothing compared\n");
}

TEST_F(LaytintDiffTest, TroubleExitsTwo) {
  const std::string board = Write("board.ORV", Board());
  const std::string missing = folder_.Path("missing.ORV");
  const CommandResult unreadable = Diff(Quote(board) + " " + Quote(missing));
  EXPECT_EQ(unreadable.exitCode, 2);
  EXPECT_EQ(unreadable.err,
            "laytint-diff: cannot open '" + missing + "': No such file or directory\n");
  const std::string longLine =
      Write("long.ORV", "#DATA\r\n" + std::string(std::size_t{1} << 21, 'L') + "\r\n");
  const CommandResult tooLong = Diff(Quote(board) + " " + Quote(longLine));
  EXPECT_EQ(tooLong.exitCode, 2);
  EXPECT_NE(tooLong.err.find("'" + longLine + "' line 2"), std::string::npos) << tooLong.err;
  for (const char* option : {"--json", "-o"}) {
    const CommandResult onDesign =
        Diff(std::string(option) + " " + Quote(board) + " " + Quote(board) + " " + Quote(board));
    EXPECT_EQ(onDesign.exitCode, 2) << option;
    EXPECT_NE(onDesign.err.find("itself; nothing written"), std::string::npos) << onDesign.err;
    EXPECT_EQ(ReadBytes(board), Joined(Board()));
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"board.ORV", "long.ORV"}));
  EXPECT_EQ(Diff("--layers TOP99 " + Quote(board) + " " + Quote(board)).exitCode, 2);
  EXPECT_EQ(Diff(Quote(board)).exitCode, 2);
  const CommandResult version = Diff("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("laytint-diff ") + LAYTINT_VERSION + "\n");
}

// Where a page maps the design: as the viewer's page of the same two designs tells it, whose
// mapping is the PDF's.
struct PageMapping {
  double heightPt = 0, offsetX = 0, offsetY = 0, pointsPerUnit = 0;  // at scale 1
  double mirrorOffset = 0;
};

PageMapping MappingOf(const std::string& viewerPage) {
  const std::string number = "(-?[0-9.]+)";
  std::smatch found;
  if (!std::regex_search(
          viewerPage, found,
          std::regex("\"page\":\\{\"width\":[-0-9.]+,\"height\":" + number +
                     ",\"offsetX\":" + number + ",\"offsetY\":" + number +
                     ",\"mirrorOffset\":" + number + ",\"pointsPerMm\":" + number))) {
    ADD_FAILURE() << "no page mapping in the viewer's page";
    return {};
  }
  return {std::stod(found[1]), std::stod(found[2]), std::stod(found[3]),
          std::stod(found[5]) / 10000, std::stod(found[4])};
}

// Page `page` of `pdf` at 72 dpi, as pdftoppm draws it.
RgbImage Render(const std::string& pdf, int page, const ScratchDir& folder) {
  const std::string stem = folder.Path("render");
  const std::string number = std::to_string(page);
  const CommandResult run = RunCommand("pdftoppm -r 72 -singlefile -f " + number + " -l " + number +
                                       " " + Quote(pdf) + " " + Quote(stem));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return DecodePpm(ReadBytes(stem + ".ppm"));
}

// A rectangle of a page's pixels, [x0, x1) by [y0, y1) from the top left.
struct PixelWindow {
  int x0 = 0, y0 = 0, x1 = 1 << 30, y1 = 1 << 30;
};

// The pixels of `image` that `inked` takes, in black on white, above the lowest quarter of the
// page (where the key shows each colour) and within `window`.
template <typename Inked>
RgbImage InkWhere(const RgbImage& image, Inked inked, const PixelWindow& window = {}) {
  RgbImage mask = image;
  std::fill(mask.rgb.begin(), mask.rgb.end(), std::uint8_t{255});
  for (int y = std::max(0, window.y0); y < std::min(image.height * 3 / 4, window.y1); ++y) {
    for (int x = std::max(0, window.x0); x < std::min(image.width, window.x1); ++x) {
      const std::uint8_t* p = image.At(x, y);
      const std::uint8_t level = inked(p[0], p[1], p[2]) ? 0 : 255;
      std::uint8_t* q = mask.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
      q[0] = q[1] = q[2] = level;
    }
  }
  return mask;
}

bool Dark(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }

// The removed element's colour in each palette, where it was: compared with laytint-plot's
// drawing of that element alone on the same sheet.
struct PaletteCase {
  const char* name;
  const char* option;
  bool (*removedInk)(int r, int g, int b);
};

void PrintTo(const PaletteCase& palette, std::ostream* out) { *out << palette.name; }

class DrawnRemoval : public LaytintDiffTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(DrawnRemoval, IsInkExactlyWhereTheElementWas) {
  Lines revision = Board();
  revision[kTopTrack] = WithField(WithField(revision[kTopTrack], 9, "260000"), 11, "260000");
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", revision);
  const CommandResult run =
      Diff(std::string(GetParam().option) + " " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string pdf = folder_.Path("after_DIFF.PDF");
  const CommandResult check = RunCommand("qpdf --check " + Quote(pdf));
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  const CommandResult info = RunCommand("pdfinfo " + Quote(pdf));
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+2\n"))) << info.out;
  const CommandResult text = RunCommand("pdftotext -f 1 -l 1 " + Quote(pdf) + " -");
  EXPECT_NE(text.out.find("Changes by layer"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("GND"), std::string::npos) << text.out;  // the net touched

  // The board with the old track alone, and with the new one alone: the same extents (the
  // outline's), so the same sheet and mapping.
  const Lines board = Board();
  Lines oldAlone(board.begin(), board.begin() + kTopTrack + 1);
  Lines newAlone(oldAlone);
  newAlone[kTopTrack] = revision[kTopTrack];
  // Compared near the tracks only (both, 0.5 mm around): the ring around the removal, in its
  // colour, lies beyond.
  const std::string html = folder_.Path("after.html");
  ASSERT_EQ(Diff(std::string(GetParam().option) + " -o " + Quote(html) + " " + Quote(before) + " " +
                 Quote(after))
                .exitCode,
            1);
  const PageMapping mapping = MappingOf(ReadBytes(html));
  constexpr double kPixelsPerPoint = 1;  // 72 dpi
  const auto pixelX = [&](double x) {
    return static_cast<int>((mapping.offsetX + x * mapping.pointsPerUnit) * kPixelsPerPoint);
  };
  const auto pixelY = [&](double y) {
    return static_cast<int>((mapping.heightPt - (mapping.offsetY + y * mapping.pointsPerUnit)) *
                            kPixelsPerPoint);
  };
  const PixelWindow near{pixelX(195000), pixelY(265000), pixelX(405000) + 1, pixelY(195000) + 1};
  const auto plotted = [&](const Lines& lines, const std::string& name) {
    const std::string design = Write(name + ".ORV", lines);
    const std::string output = folder_.Path(name + ".pdf");
    const CommandResult plot = testing::Plot("--layers TOP1 --holes none --no-title -o " +
                                             Quote(output) + " " + Quote(design));
    EXPECT_EQ(plot.exitCode, 0) << plot.err;
    return InkWhere(Render(output, 1, folder_), Dark, near);
  };
  const RgbImage removed = InkWhere(Render(pdf, 2, folder_), GetParam().removedInk, near);
  const testing::InkMismatch same =
      CompareInk(removed, plotted(oldAlone, "old-alone"), 2, testing::kDarkFindsInk);
  EXPECT_GT(same.firstInk, 100);
  EXPECT_LT(same.Worse(), 0.02) << same.firstMissingInSecond << " " << same.secondMissingInFirst;
  // Mismatch row: where the track went is not where it was.
  const testing::InkMismatch moved =
      CompareInk(removed, plotted(newAlone, "new-alone"), 2, testing::kDarkFindsInk);
  EXPECT_GT(moved.Worse(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, DrawnRemoval,
    ::testing::Values(PaletteCase{"StandardRed", "--palette standard",
                                  [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; }},
                      PaletteCase{"ColourBlindOrange", "--palette colour-blind",
                                  [](int r, int g, int b) {
                                    return r > 200 && g > 120 && g < 190 && b < 60;
                                  }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(LaytintDiffTest, SvgPagesAreWellFormed) {
  Lines revision = Board();
  revision.erase(revision.begin() + kSurfacePad);
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", revision);
  const CommandResult run = Diff("--format svg --ruler " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  for (const char* page : {"summary", "TOP1", "METALUA"}) {
    const std::string svg = folder_.Path(std::string("after_DIFF_") + page + ".svg");
    const CommandResult lint = RunCommand("xmllint --noout " + Quote(svg));
    EXPECT_EQ(lint.exitCode, 0) << page << "\n" << lint.err;
  }
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"after.ORV", "after_DIFF_METALUA.svg", "after_DIFF_TOP1.svg",
                                      "after_DIFF_summary.svg", "before.ORV"}));
}

TEST_F(LaytintDiffTest, SinglePageFollowsTheSummary) {
  Lines revision = Board();
  revision.erase(revision.begin() + kSurfacePad);
  const std::string before = Write("before.ORV", Board());
  const std::string after = Write("after.ORV", revision);
  const std::string pdf = folder_.Path("changes.pdf");
  const CommandResult run =
      Diff("--pages single --compress -o " + Quote(pdf) + " " + Quote(before) + " " + Quote(after));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(pdf)).exitCode, 0);
  const CommandResult outline = RunCommand("qpdf --json --json-key=outlines " + Quote(pdf));
  EXPECT_TRUE(
      std::regex_search(outline.out, std::regex("\"title\": \"summary\"[^]*\"title\": \"layers\"")))
      << outline.out;
  // Both changes of the one page are red on it.
  const RgbImage page = InkWhere(Render(pdf, 2, folder_),
                                 [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; });
  EXPECT_GT(CompareInk(page, page, 0, testing::kDarkFindsInk).firstInk, 10);
}

// Whether page `page` of `pdf` holds the key's text.
bool KeyTextOnPage(const std::string& pdf, int page) {
  const std::string number = std::to_string(page);
  const CommandResult text =
      RunCommand("pdftotext -f " + number + " -l " + number + " " + Quote(pdf) + " -");
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.err, "");
  return text.out.find("removed (old only)") != std::string::npos;
}

TEST_F(LaytintDiffTest, KeyGoesWhereItCoversNothing) {
  const std::string designs = WritePadDeleted();
  const std::string pdf = folder_.Path("changes.pdf");
  const std::string ownPage = " is on a page of its own at the end: the drawing leaves it no room";
  // The board's drawing leaves the key its usual place at scale 1, none at scale 3 (nor any
  // corner or margin): the key of each layer page then has a page of its own.
  struct Case {
    std::string scale;
    std::vector<int> keyPages;  // the pages with the key's text
    std::string bookmarks;      // a pattern of the bookmarks' titles in order
    std::string notes;
  };
  const std::vector<Case> cases{
      {"1", {2, 3}, "\"summary\"[^]*\"TOP1\"[^]*\"METALUA\"", ""},
      {"3",
       {4, 5},
       "\"summary\"[^]*\"TOP1\"[^]*\"METALUA\"[^]*\"TOP1 key\"[^]*\"METALUA key\"",
       "laytint-diff: " + pdf + ": the key of page 'TOP1'" + ownPage + "\nlaytint-diff: " + pdf +
           ": the key of page 'METALUA'" + ownPage + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + c.scale);
    const CommandResult run = Diff("--scale " + c.scale + " -o " + Quote(pdf) + designs);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, c.notes + Wrote({pdf}));
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(pdf)).exitCode, 0);
    const CommandResult outline = RunCommand("qpdf --json --json-key=outlines " + Quote(pdf));
    EXPECT_TRUE(std::regex_search(outline.out, std::regex(c.bookmarks))) << outline.out;
    for (int page = 1; page <= static_cast<int>(c.keyPages.back()); ++page) {
      const bool keyed = std::find(c.keyPages.begin(), c.keyPages.end(), page) != c.keyPages.end();
      EXPECT_EQ(KeyTextOnPage(pdf, page), keyed) << "page " << page;
    }
  }
  // At scale 3 the key's usual place, above the title block at the lower left, is drawn on.
  const RgbImage top1 = Render(pdf, 2, folder_);
  int drawn = 0;
  for (int y = top1.height - 75; y < top1.height - 30; ++y) {
    for (int x = 80; x < 180; ++x) drawn += top1.At(x, y)[1] < 230 ? 1 : 0;
  }
  EXPECT_GT(drawn, 20);
  // An SVG file holds one page: the key is left out, and said so.
  const CommandResult svg = Diff("--scale 3 --format svg" + designs);
  EXPECT_EQ(svg.exitCode, 1) << svg.err;
  EXPECT_NE(svg.err.find("the key of page 'TOP1' is left out"), std::string::npos) << svg.err;
  EXPECT_EQ(ReadBytes(folder_.Path("after_DIFF_TOP1.svg")).find("removed (old only)"),
            std::string::npos);
}

// The longest horizontal line of a PDF's content, in points.
double LongestHorizontalLine(const std::string& pdf, const ScratchDir& folder) {
  const std::string plain = folder.Path("plain.pdf");
  EXPECT_EQ(
      RunCommand("qpdf --qdf --object-streams=disable " + Quote(pdf) + " " + Quote(plain)).exitCode,
      0);
  const std::string content = ReadBytes(plain);
  const std::regex line("([0-9.]+) ([0-9.]+) m\n([0-9.]+) ([0-9.]+) l");
  double longest = 0;
  for (auto it = std::sregex_iterator(content.begin(), content.end(), line);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[2] != (*it)[4]) continue;
    longest = std::max(longest, std::abs(std::stod((*it)[3]) - std::stod((*it)[1])));
  }
  return longest;
}

TEST_F(LaytintDiffTest, ExactScaleMeasuresTrue) {
  const std::string designs = WritePadDeleted();
  // The outline's 80 mm edges (the frame of each page), in points, and the viewer's mapping:
  // each row is the other's mismatch (0.44 points apart; the coordinates are cut to 0.01).
  const struct {
    const char* option;
    double edgePt;
    const char* pointsPerMm;
  } cases[] = {
      {"", 80 * 2.84, "\"pointsPerMm\":2.84,"},
      {"--exact-scale", 80 * 72 / 25.4, "\"pointsPerMm\":2.83464566929"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string pdf = folder_.Path("changes.pdf");
    const std::string html = folder_.Path("changes.html");
    ASSERT_EQ(Diff(std::string(c.option) + " -o " + Quote(pdf) + designs).exitCode, 1);
    ASSERT_EQ(Diff(std::string(c.option) + " -o " + Quote(html) + designs).exitCode, 1);
    EXPECT_NEAR(LongestHorizontalLine(pdf, folder_), c.edgePt, 0.0101);
    EXPECT_NE(ReadBytes(html).find(c.pointsPerMm), std::string::npos);
    // The title block tells the scale asked for.
    EXPECT_NE(RunCommand("pdftotext -f 2 -l 2 " + Quote(pdf) + " -").out.find("100%"),
              std::string::npos);
  }
}

TEST_F(LaytintDiffTest, EmbedsTheFontItsTextIsDrawnIn) {
  const std::string designs = WritePadDeleted();
  // An embedded subset of a Japanese TrueType font, with a map back to the text.
  const std::regex embedded("[A-Z]{6}\\+[^ ]+-Identity-H +CID TrueType +Identity-H +yes yes yes");
  // (options, exit status, whether the PDF embeds the font; nothing is written on trouble)
  const struct {
    std::string options;
    int exitCode;
    bool embeds;
  } cases[] = {
      {"--embed-fonts", 1, true},
      {"", 1, false},  // mismatch: the fonts named, not held
      {"--font " + Quote(folder_.Path("missing.ttf")), 2, false},
      {"--format html --font " + Quote(folder_.Path("missing.ttf")), 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string pdf = folder_.Path("changes.pdf");
    const CommandResult run = Diff(c.options + " -o " + Quote(pdf) + designs);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 2) {
      EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"after.ORV", "before.ORV"}));
      continue;
    }
    const CommandResult fonts = RunCommand("pdffonts " + Quote(pdf));
    EXPECT_EQ(fonts.exitCode, 0) << fonts.err;
    EXPECT_EQ(std::regex_search(fonts.out, embedded), c.embeds) << fonts.out;
    const CommandResult text = RunCommand("pdftotext -f 1 -l 1 " + Quote(pdf) + " -");
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("before.ORV"), std::string::npos) << text.out;
    std::remove(pdf.c_str());
  }
}

TEST_F(LaytintDiffTest, HtmlIsOnePageOfEveryLayer) {
  const std::string designs = WritePadDeleted();
  // (arguments, exit status, the files there then)
  const std::vector<std::tuple<std::string, int, std::vector<std::string>>> cases{
      {"--format html", 1, {"after.ORV", "after_DIFF.html", "before.ORV"}},
      {"--pages single -o " + Quote(folder_.Path("view.html")),
       1,
       {"after.ORV", "before.ORV", "view.html"}},
      {"--format html --pages per-layer", 2, {"after.ORV", "before.ORV"}},
      {"--format html --compress", 2, {"after.ORV", "before.ORV"}},
  };
  for (const auto& [arguments, exitCode, names] : cases) {
    SCOPED_TRACE(arguments);
    const CommandResult run = Diff(arguments + designs);
    EXPECT_EQ(run.exitCode, exitCode) << run.err;
    EXPECT_EQ(folder_.Names(), names);
    if (exitCode != 1) continue;
    const std::string page = ReadBytes(folder_.Path(names[names[1] == "before.ORV" ? 2 : 1]));
    // The comparison's facts, and a group for each class of a changed layer's elements.
    EXPECT_NE(page.find("\"diff\":{\"old\":\"before.ORV\",\"new\":\"after.ORV\""),
              std::string::npos);
    EXPECT_NE(page.find("{\"name\":\"TOP1\",\"added\":0,\"removed\":1,\"reassigned\":0,"
                        "\"unchanged\":3}"),
              std::string::npos);
    for (const char* group : {"TOP1/unchanged", "TOP1/removed", "METALUA/removed", "frame"}) {
      EXPECT_NE(page.find(std::string("{\"name\":\"") + group + "\",\"begin\""), std::string::npos)
          << group;
    }
    for (const std::string& name : names) {
      if (name.ends_with(".html")) std::remove(folder_.Path(name).c_str());
    }
  }
}

// ---- every change in view on a dense board ---------------------------------------------------

// A dense board, 60 by 40 mm: rows of narrow TOP1 tracks 2 mm apart, crossed by wide BOT1
// tracks 6 mm apart, holes and top pads between them; and its edits, each where it can be found
// again on the page. Design units.
constexpr long kRowPitch = 20000;
constexpr long kFirstRow = 110000;
constexpr long kFirstPiece = 110000;
constexpr long kPiecePitch = 40000;
constexpr long kPieceLength = 36000;
constexpr long kColumnPitch = 60000;
constexpr long kFirstColumn = 130000;
constexpr long kWideTrack = 20000;   // BOT1, 2 mm
constexpr long kNarrowTrack = 2000;  // TOP1, 0.2 mm
// The short TOP1 tracks under the third, fourth and fifth BOT1 track: one removed, one moved to
// another net, one added.
constexpr long kUnderWideY = 120000;
constexpr long kRemovedUnderX = kFirstColumn + 2 * kColumnPitch;
constexpr long kReassignedUnderX = kFirstColumn + 3 * kColumnPitch;
constexpr long kAddedUnderX = kFirstColumn + 4 * kColumnPitch;
constexpr long kShortHalf = 6000;  // half the short tracks' length: under the 2 mm track
// A TOP1 track of the rows made narrower, 0.6 mm to 0.2 mm.
constexpr long kNarrowedRow = 15, kNarrowedPiece = 5;
constexpr long kNarrowedFrom = 6000;
// A hole made larger, 3.2 mm to 4 mm, in the gap between two BOT1 tracks.
constexpr long kHoleX = 460000, kHoleY = 300000;
constexpr long kOldHoleDiameter = 32000, kNewHoleDiameter = 40000;
// A top pad, its land 1.2 by 2 mm drawn as an outline 1.18 by 1.98 mm, moved 0.1 mm right.
constexpr long kPadX = 580000, kPadY = 400000, kPadMove = 1000;
constexpr long kPadHalfWidth = 5900;
constexpr double kPadSideReach = 8000;  // along the long sides, 0.19 mm short of the corners

std::string Hex(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lx", value);
  return text;
}

std::string TopTrack(long net, long width, long x1, long y1, long x2, long y2) {
  return "LINE 1 0 0 " + std::to_string(net) + " 80000000 " + std::to_string(width) + " 0 " +
         std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
         std::to_string(y2);
}

std::string Hole(long x, long y, long diameter) {
  return "SSS 1 0 124 " + Hex(x) + " " + Hex(y) + " 0 0 0 0 " + Hex(diameter) + " 0 7d0 a410 0";
}

Lines TopPad(long x, long y) {
  return {"TMP 0 0", "PAD 1 1 3 1 " + std::to_string(x) + " " + std::to_string(y) +
                         " 0 1200 2000 0 0 0 1300 2100 0 0 0 0 0 0 257 0 0 0 0 0 80000000"};
}

// The dense board, as revised when `revised`.
Lines DenseBoard(bool revised) {
  Lines lines{"#ORVAL PCB DATA",
              "#DATA",
              "LINE 16 0 0 0 200 2000 0 100000 100000 700000 100000",
              "LINE 16 0 0 0 200 2000 0 700000 100000 700000 500000",
              "LINE 16 0 0 0 200 2000 0 700000 500000 100000 500000",
              "LINE 16 0 0 0 200 2000 0 100000 500000 100000 100000"};
  // 19 rows of 14 narrow tracks, on three nets.
  for (long row = 0; row < 19; ++row) {
    for (long piece = 0; piece < 14; ++piece) {
      const long x = kFirstPiece + piece * kPiecePitch;
      const long y = kFirstRow + row * kRowPitch;
      const bool narrowed = row == kNarrowedRow && piece == kNarrowedPiece;
      lines.push_back(TopTrack(1 + (row + piece) % 3,
                               narrowed && !revised ? kNarrowedFrom : kNarrowTrack, x, y,
                               x + kPieceLength, y));
    }
  }
  for (long column = 0; column < 10; ++column) {
    const long x = kFirstColumn + column * kColumnPitch;
    lines.push_back("LINE 1 0 0 2 8000 " + std::to_string(kWideTrack) + " 0 " + std::to_string(x) +
                    " 105000 " + std::to_string(x) + " 495000");
  }
  if (!revised) {
    lines.push_back(TopTrack(3, kNarrowTrack, kRemovedUnderX - kShortHalf, kUnderWideY,
                             kRemovedUnderX + kShortHalf, kUnderWideY));
  }
  lines.push_back(TopTrack(revised ? 2 : 1, kNarrowTrack, kReassignedUnderX - kShortHalf,
                           kUnderWideY, kReassignedUnderX + kShortHalf, kUnderWideY));
  if (revised) {
    lines.push_back(TopTrack(1, kNarrowTrack, kAddedUnderX - kShortHalf, kUnderWideY,
                             kAddedUnderX + kShortHalf, kUnderWideY));
  }
  lines.push_back(Hole(kHoleX, kHoleY, revised ? kNewHoleDiameter : kOldHoleDiameter));
  for (const long x : {160000L, 280000L, 640000L}) {
    lines.push_back(Hole(x, 440000, kOldHoleDiameter));
  }
  const Lines pad = TopPad(kPadX + (revised ? kPadMove : 0), kPadY);
  lines.insert(lines.end(), pad.begin(), pad.end());
  for (const long x : {220000L, 340000L, 520000L}) {
    const Lines other = TopPad(x, 220000);
    lines.insert(lines.end(), other.begin(), other.end());
  }
  lines.push_back("#RATS");
  const Lines nets = NetSection({"GND", "VCC", "SIG"});
  lines.insert(lines.end(), nets.begin(), nets.end());
  return lines;
}

struct DesignPoint {
  double x, y;
};

// Points along a line, ends left out (where the drawing's rounding meets its neighbours).
std::vector<DesignPoint> Along(DesignPoint from, DesignPoint to) {
  constexpr int kPoints = 24;
  std::vector<DesignPoint> points;
  for (int i = 1; i < kPoints; ++i) {
    const double t = static_cast<double>(i) / kPoints;
    points.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
  }
  return points;
}

std::vector<DesignPoint> Around(DesignPoint centre, double radius) {
  constexpr int kPoints = 32;
  std::vector<DesignPoint> points;
  for (int i = 0; i < kPoints; ++i) {
    const double angle = 2 * 3.14159265358979 * i / kPoints;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

// The narrowed track's centre line, or both its old edges (`across` from it).
std::vector<DesignPoint> NarrowedTrack(double across) {
  const double x = kFirstPiece + kNarrowedPiece * kPiecePitch;
  const double y = kFirstRow + kNarrowedRow * kRowPitch;
  std::vector<DesignPoint> points = Along({x, y + across}, {x + kPieceLength, y + across});
  if (across == 0) return points;
  const std::vector<DesignPoint> below = Along({x, y - across}, {x + kPieceLength, y - across});
  points.insert(points.end(), below.begin(), below.end());
  return points;
}

// Both sides of the pad's land outline at `x`, away from its corners.
std::vector<DesignPoint> PadSides(double x) {
  std::vector<DesignPoint> points =
      Along({x - kPadHalfWidth, kPadY - 8000.0}, {x - kPadHalfWidth, kPadY + 8000.0});
  const std::vector<DesignPoint> right =
      Along({x + kPadHalfWidth, kPadY - 8000.0}, {x + kPadHalfWidth, kPadY + 8000.0});
  points.insert(points.end(), right.begin(), right.end());
  return points;
}

// The colour of each class in the standard palette, told apart by hue: a thin line's pixels are
// mixed with what lies beside it.
bool RemovedRed(const std::uint8_t* p) { return p[0] >= p[1] + 80 && p[0] >= p[2] + 80; }
bool AddedGreen(const std::uint8_t* p) { return p[1] >= p[0] + 50 && p[1] >= p[2] + 50; }
bool ReassignedViolet(const std::uint8_t* p) { return p[2] >= p[1] + 80 && p[0] >= p[1] + 60; }

TEST_F(LaytintDiffTest, EveryChangeShowsOverADenseBoard) {
  const std::string before = Write("before.ORV", DenseBoard(false));
  const std::string after = Write("after.ORV", DenseBoard(true));
  const std::string designs = " " + Quote(before) + " " + Quote(after);
  const std::string single = folder_.Path("single.pdf");
  const std::string perLayer = folder_.Path("layers.pdf");
  const std::string html = folder_.Path("view.html");
  for (const std::string& arguments :
       {"--pages single -o " + Quote(single), "-o " + Quote(perLayer), "-o " + Quote(html)}) {
    const CommandResult run = Diff(arguments + designs);
    ASSERT_EQ(run.exitCode, 1) << arguments << "\n" << run.out << run.err;
    // The counts the drawing is checked against: the larger hole is marked on every layer.
    std::string counts = Row("TOP1", 4, 4, 1);
    for (int i = 2; i <= 12; ++i) counts += Row("TOP" + std::to_string(i), 1, 1, 0);
    counts += Row("VDD1", 1, 1, 0) + Row("VDD2", 1, 1, 0);
    for (int i = 1; i <= 12; ++i) counts += Row("BOT" + std::to_string(i), 1, 1, 0);
    for (const char* layer : {"GND1", "GND2", "REGISTA", "METALUA", "REGISTB", "holes"}) {
      counts += Row(layer, 1, 1, 0);
    }
    EXPECT_EQ(run.out,
              counts + Total(32, 35, 35, 1) + Nets("GND +3 -2 ~1, SIG +1 -2 ~0, VCC +0 -0 ~1"));
  }
  const std::string viewerPage = ReadBytes(html);
  const PageMapping mapping = MappingOf(viewerPage);
  // The viewer's groups stack as the PDF's: every layer's unchanged groups, then each class of
  // change of every layer, the removed drawing under the added and its edge over all (the
  // classes of the groups in drawing order, a run of one class told once); the rings around
  // the changes over them all, under the page's marks.
  std::vector<std::string> stacked;
  const std::regex group("\\{\"name\":\"([^\"]*)\",\"begin\"");
  for (auto it = std::sregex_iterator(viewerPage.begin(), viewerPage.end(), group);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const std::string kind = name.substr(name.find('/') + 1);
    if (stacked.empty() || stacked.back() != kind) stacked.push_back(kind);
  }
  EXPECT_EQ(stacked, (std::vector<std::string>{"frame", "unchanged", "removed", "reassigned",
                                               "added", "removed", "markers", "page"}));
  // The per-layer document's TOP1 page follows the summary.
  const CommandResult top1Title = RunCommand("pdftotext -f 2 -l 2 " + Quote(perLayer) + " -");
  ASSERT_NE(top1Title.out.find("TOP1: before.ORV"), std::string::npos) << top1Title.out;

  // (the page, the points of a changed element's drawing, the colour they must show). The
  // removed elements are found along their edge, where the drawing over them leaves one.
  const struct {
    const char* name;
    const char* pdf;
    std::vector<DesignPoint> points;
    bool (*shows)(const std::uint8_t*);
    bool mismatch = false;
  } cases[] = {
      {"a track removed under a wide one", "single",
       Along({kRemovedUnderX - kShortHalf, kUnderWideY},
             {kRemovedUnderX + kShortHalf, kUnderWideY}),
       RemovedRed},
      {"a track moved to another net under a wide one", "single",
       Along({kReassignedUnderX - kShortHalf, kUnderWideY},
             {kReassignedUnderX + kShortHalf, kUnderWideY}),
       ReassignedViolet},
      {"a track added under a wide one", "single",
       Along({kAddedUnderX - kShortHalf, kUnderWideY}, {kAddedUnderX + kShortHalf, kUnderWideY}),
       AddedGreen},
      {"the larger hole", "single", Around({kHoleX, kHoleY}, kNewHoleDiameter / 2), AddedGreen},
      {"the smaller hole under it", "single", Around({kHoleX, kHoleY}, kOldHoleDiameter / 2),
       RemovedRed},
      {"the track made narrower", "single", NarrowedTrack(0), AddedGreen},
      {"the wider track it was", "single", NarrowedTrack(kNarrowedFrom / 2), RemovedRed},
      {"the pad where it went", "single", PadSides(kPadX + kPadMove), AddedGreen},
      {"the pad where it was", "single", PadSides(kPadX), RemovedRed},
      {"TOP1: the track made narrower", "layers", NarrowedTrack(0), AddedGreen},
      {"TOP1: the wider track it was", "layers", NarrowedTrack(kNarrowedFrom / 2), RemovedRed},
      {"TOP1: a track removed", "layers",
       Along({kRemovedUnderX - kShortHalf, kUnderWideY},
             {kRemovedUnderX + kShortHalf, kUnderWideY}),
       RemovedRed},
      {"TOP1: the larger hole", "layers", Around({kHoleX, kHoleY}, kNewHoleDiameter / 2),
       AddedGreen},
      {"TOP1: the smaller hole", "layers", Around({kHoleX, kHoleY}, kOldHoleDiameter / 2),
       RemovedRed},
      {"TOP1: the pad where it went", "layers", PadSides(kPadX + kPadMove), AddedGreen},
      {"TOP1: the pad where it was", "layers", PadSides(kPadX), RemovedRed},
      // Mismatch row: a track that stayed is no removal.
      {"mismatch: a track that stayed", "single",
       Along({150000, kFirstRow + 2 * kRowPitch}, {170000, kFirstRow + 2 * kRowPitch}), RemovedRed,
       true},
  };
  constexpr double kDpi = 1200;
  constexpr double kPixelsPerPoint = kDpi / 72;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The page's pixels around the points, at a resolution where the removed drawing's edge is
    // pixels wide.
    std::vector<std::pair<double, double>> pixels;
    double left = 1e18, top = 1e18;
    for (const DesignPoint& point : c.points) {
      const double x = (mapping.offsetX + point.x * mapping.pointsPerUnit) * kPixelsPerPoint;
      const double y = (mapping.heightPt - (mapping.offsetY + point.y * mapping.pointsPerUnit)) *
                       kPixelsPerPoint;
      pixels.emplace_back(x, y);
      left = std::min(left, x);
      top = std::min(top, y);
    }
    constexpr int kMargin = 8;
    const int cropX = static_cast<int>(left) - kMargin;
    const int cropY = static_cast<int>(top) - kMargin;
    int cropW = 0, cropH = 0;
    for (const auto& [x, y] : pixels) {
      cropW = std::max(cropW, static_cast<int>(x) - cropX + kMargin);
      cropH = std::max(cropH, static_cast<int>(y) - cropY + kMargin);
    }
    const std::string stem = folder_.Path("crop");
    const CommandResult render = RunCommand(
        "pdftoppm -r " + std::to_string(static_cast<int>(kDpi)) + " -f 2 -l 2 -singlefile -x " +
        std::to_string(cropX) + " -y " + std::to_string(cropY) + " -W " + std::to_string(cropW) +
        " -H " + std::to_string(cropH) + " " +
        Quote(std::string(c.pdf) == "single" ? single : perLayer) + " " + Quote(stem));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.err, "");
    const RgbImage crop = DecodePpm(ReadBytes(stem + ".ppm"));
    int shown = 0;
    std::string missed;
    for (const auto& [x, y] : pixels) {
      const std::uint8_t* p = crop.At(static_cast<int>(x) - cropX, static_cast<int>(y) - cropY);
      if (c.shows(p)) {
        ++shown;
      } else if (missed.size() < 200) {
        missed += " (" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                  std::to_string(p[2]) + ")";
      }
    }
    // Every point of the element's drawing in its class's colour; a mismatch row not half.
    if (c.mismatch) {
      EXPECT_LT(shown * 2, static_cast<int>(pixels.size()));
    } else {
      EXPECT_EQ(shown, static_cast<int>(pixels.size()))
          << "pixels not in the class's colour:" << missed;
    }
  }
}

// A net only renamed is drawn as what stayed, as it is counted: the page of every layer shows
// the colour of a move to another net no more than a comparison of the board with itself does
// (in its key). Mismatch row: renamed and its track moved is no rename, and the move shows.
TEST_F(LaytintDiffTest, RenamedNetIsDrawnAsWhatStayed) {
  const std::string before = Write("before.ORV", Board());
  const auto violetPixels = [&](const Lines& revision, int exitCode) {
    const std::string after = Write("after.ORV", revision);
    const std::string pdf = folder_.Path("single.pdf");
    const CommandResult run =
        Diff("--pages single -o " + Quote(pdf) + " " + Quote(before) + " " + Quote(after));
    EXPECT_EQ(run.exitCode, exitCode) << run.err;
    const std::string stem = folder_.Path("page");
    const CommandResult render =
        RunCommand("pdftoppm -r 150 -f 2 -l 2 -singlefile " + Quote(pdf) + " " + Quote(stem));
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.err, "");
    const RgbImage page = DecodePpm(ReadBytes(stem + ".ppm"));
    int violet = 0;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) violet += ReassignedViolet(page.At(x, y)) ? 1 : 0;
    }
    return violet;
  };
  const int key = violetPixels(Board(), 0);
  EXPECT_GT(key, 0);
  EXPECT_EQ(violetPixels(GndRenamed(false), 1), key);
  EXPECT_GT(violetPixels(GndRenamed(true), 1), key + 20);
}

// The rings of a hole changed on every layer fall together on the page of them all: one ring
// of each class, its numbers told together. Mismatch row: the TOP1 page rings it once alone.
TEST_F(LaytintDiffTest, RingsThatFallTogetherAreDrawnOnce) {
  const std::string before = Write("before.ORV", DenseBoard(false));
  const std::string after = Write("after.ORV", DenseBoard(true));
  const std::string single = folder_.Path("single.pdf");
  const std::string perLayer = folder_.Path("layers.pdf");
  for (const std::string& output :
       {"--pages single -o " + Quote(single), "-o " + Quote(perLayer)}) {
    const CommandResult run = Diff(output + " " + Quote(before) + " " + Quote(after));
    ASSERT_EQ(run.exitCode, 1) << run.err;
  }
  // The hole's removed and added rings on the layers where it draws alike: two long lists.
  const std::regex together("(^|\\s)(\\d+,){15,}\\d+(\\s|$)");
  const std::string page = RunCommand("pdftotext -f 2 -l 2 " + Quote(single) + " -").out;
  const auto lists = std::distance(std::sregex_iterator(page.begin(), page.end(), together),
                                   std::sregex_iterator());
  EXPECT_EQ(lists, 2) << page;
  const std::string top1 = RunCommand("pdftotext -f 2 -l 2 " + Quote(perLayer) + " -").out;
  EXPECT_FALSE(std::regex_search(top1, together)) << top1;
}

TEST_F(LaytintDiffTest, SummaryOnlyDrawsNothing) {
  const std::string board = Write("board.ORV", Board());
  const CommandResult run = Diff("--summary-only " + Quote(board) + " " + Quote(board));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"board.ORV"});
}

// A record that a plot leaves out with a note (a number beyond what readers take) is left out
// of the comparison alike: not counted, not drawn, and the plot's note told. The row of a wide
// but writable track is counted, as it must be.
TEST_F(LaytintDiffTest, RecordThePlotLeavesOutIsNotCompared) {
  const std::string before = Write("before.ORV", Board());
  for (const auto& [width, leftOut] : {std::pair{"1e26", true}, std::pair{"90000", false}}) {
    Lines revision = Board();
    const auto rats = std::find(revision.begin(), revision.end(), "#RATS");
    const auto at = revision.insert(
        rats, std::string("LINE 1 0 0 1 80000000 ") + width + " 0 200000 250000 400000 250000");
    const std::size_t line = static_cast<std::size_t>(at - revision.begin()) + 1;
    const std::string after = Write("after.ORV", revision);
    const CommandResult run = Diff("-q " + Quote(before) + " " + Quote(after));
    const CommandResult plot = RunCommand(Quote(LAYTINT_PLOT_EXE) + " --layers TOP1 -o " +
                                          Quote(folder_.Path("plot.pdf")) + " " + Quote(after));
    const std::string note =
        "1 record left out: a number it would write lies beyond what PDF "
        "readers take (the first at line " +
        std::to_string(line) + " of '" + after + "')";
    if (leftOut) {
      EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
      EXPECT_EQ(run.out, Total(0, 0, 0, 0));
      EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
      EXPECT_NE(plot.err.find(note), std::string::npos) << plot.err;
    } else {
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(run.out, Row("TOP1", 1, 0, 0) + Total(1, 1, 0, 0) + Nets("GND +1 -0 ~0"));
      EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
    }
  }
}

// One track drawn at one place on each of many nets, every net moved on by one in the revision:
// the drawing's classification looks each element's net up, not along every net of the
// drawing. At this size a look along them all takes minutes; the comparison takes seconds.
TEST_F(LaytintDiffTest, OneDrawingOnManyNetsIsClassifiedInLinearTime) {
  constexpr int kNets = 1000000;
  std::string before = "#DATA\r\n";
  std::string after = before;
  for (int net = 1; net <= kNets; ++net) {
    const std::string rest = " 80000000 3000 0 200000 200000 400000 200000\r\n";
    before += "LINE 1 0 0 " + std::to_string(net) + rest;
    after += "LINE 1 0 0 " + std::to_string(net + 1) + rest;
  }
  before += "#RATS\r\n";
  after += "#RATS\r\n";
  const std::string output = folder_.Path("crowded.pdf");
  const CommandResult run =
      Diff("-q --pages single -o " + Quote(output) + " " + Quote(Write("before.ORV", before)) +
           " " + Quote(Write("after.ORV", after)));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, Row("TOP1", 0, 0, 1) + Total(1, 0, 0, 1) +
                         Nets("net 1 +0 -0 ~1, net 1000001 +0 -0 ~1"));
  // Every element drawn: what stayed, and the one moved to another net.
  EXPECT_GT(ReadBytes(output).size(), std::size_t{kNets} * 20);
}

// Every file a run could write is checked against both designs and against each other before
// either design is read: a refused run exits 2 and leaves the folder as it was, an older
// drawing included.
struct OutputCase {
  const char* name;
  // Makes what the run meets in the folder (links, a FIFO, a folder); returns the options.
  std::function<std::string(const ScratchDir&)> setUp;
  std::string message;  // the start of standard error, after "laytint-diff: ", "" when written
};

void PrintTo(const OutputCase& output, std::ostream* out) { *out << output.name; }

class OutputCheck : public LaytintDiffTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputCheck, ComesBeforeAnythingIsReadOrWritten) {
  WritePadDeleted();
  const std::string designs = " before.ORV after.ORV";  // named from their folder
  Write("after_DIFF.PDF", "an older drawing");
  const std::string options = GetParam().setUp(folder_);
  const testing::Snapshot before = testing::TakeSnapshot(folder_.Path());
  const CommandResult run = RunCommand("cd " + Quote(folder_.Path()) + " && " +
                                       Quote(LAYTINT_DIFF_EXE) + " " + options + designs);
  if (GetParam().message.empty()) {
    // Mismatch row: outputs of their own are written, the run's answer told.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(testing::TakeSnapshot(folder_.Path()), before);
    return;
  }
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_TRUE(run.err.starts_with("laytint-diff: " + GetParam().message)) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testing::TakeSnapshot(folder_.Path()), before);
}

std::string Link(const ScratchDir& folder, const std::string& name, const std::string& target) {
  std::filesystem::create_symlink(target, folder.Path(name));
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputCheck,
    ::testing::Values(
        OutputCase{"SvgSummaryPageIsALinkToOld",
                   [](const ScratchDir& f) {
                     Link(f, "after_DIFF_summary.svg", "before.ORV");
                     return "--format svg";
                   },
                   "the output 'after_DIFF_summary.svg' is the design"},
        // The page of a layer that changes.
        OutputCase{"SvgLayerPageIsALinkToNew",
                   [](const ScratchDir& f) {
                     Link(f, "after_DIFF_TOP1.svg", "after.ORV");
                     return "--format svg";
                   },
                   "the output 'after_DIFF_TOP1.svg' is the design"},
        OutputCase{"JsonIsAFifo",
                   [](const ScratchDir& f) {
                     EXPECT_EQ(::mkfifo(f.Path("report.json").c_str(), 0600), 0);
                     return "--json report.json";
                   },
                   "the output 'report.json' is a FIFO"},
        OutputCase{"JsonIsAFolder",
                   [](const ScratchDir& f) {
                     std::filesystem::create_directory(f.Path("report.json"));
                     return "--json report.json";
                   },
                   "the output 'report.json' is a folder"},
        OutputCase{"JsonInAMissingFolder", [](const ScratchDir&) { return "--json gone/r.json"; },
                   "cannot create 'gone/r.json': No such file or directory"},
        OutputCase{"JsonIsTheDrawing", [](const ScratchDir&) { return "--json x.pdf -o x.pdf"; },
                   "the outputs 'x.pdf' and 'x.pdf' are one file"},
        OutputCase{"JsonIsTheDrawingSpeltAnotherWay",
                   [](const ScratchDir&) { return "--json ./x.pdf -o x.pdf"; },
                   "the outputs 'x.pdf' and './x.pdf' are one file"},
        OutputCase{"JsonIsTheDefaultDrawing",
                   [](const ScratchDir&) { return "--json after_DIFF.PDF"; },
                   "the outputs 'after_DIFF.PDF' and 'after_DIFF.PDF' are one file"},
        // A link to a drawing not yet there.
        OutputCase{"JsonIsALinkToTheDrawing",
                   [](const ScratchDir& f) {
                     return "--json " + Link(f, "r.json", "x.pdf") + " -o x.pdf";
                   },
                   "the outputs 'x.pdf' and 'r.json' are one file"},
        OutputCase{"JsonIsAnSvgPage",
                   [](const ScratchDir&) { return "--format svg --json after_DIFF_holes.svg"; },
                   "the outputs 'after_DIFF_holes.svg' and 'after_DIFF_holes.svg' are one file"},
        OutputCase{"JsonAndDrawingOfTheirOwn",
                   [](const ScratchDir&) { return "--json r.json -o x.pdf"; }, ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Standard error says where the drawing went, -q or not (-q leaves out the progress bar only,
// as laytint-plot's); a JSON summary to standard output still draws.
TEST_F(LaytintDiffTest, SaysWhereTheDrawingWent) {
  const std::string designs = WritePadDeleted();
  const std::string svg = folder_.Path("after_DIFF");
  const struct {
    std::string options;
    std::string err;
  } cases[] = {
      {"", Wrote({folder_.Path("after_DIFF.PDF")})},
      {"-q --json -", Wrote({folder_.Path("after_DIFF.PDF")})},
      {"--format svg", Wrote({svg + "_summary.svg", svg + "_TOP1.svg", svg + "_METALUA.svg"})},
      {"--summary-only", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const CommandResult run = Diff(c.options + designs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// A summary whose reader has gone is trouble told on standard error, not a death by SIGPIPE.
TEST_F(LaytintDiffTest, ClosedStandardOutputIsTrouble) {
  const std::string designs = WritePadDeleted();
  for (const char* options : {"--summary-only", "--summary-only --json -"}) {
    SCOPED_TRACE(options);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // the reader is gone before the run begins
    const std::string command =
        Quote(LAYTINT_DIFF_EXE) + " " + options + designs + " >&" + std::to_string(ends[1]);
    const CommandResult run = RunCommand("bash -c " + Quote(command));
    ::close(ends[1]);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "laytint-diff: cannot write standard output: Broken pipe\n");
  }
  EXPECT_EQ(Diff("--summary-only" + designs).exitCode, 1);  // mismatch: a reader that stays
}

// A file in which the reader finds no record and no section is no design: it is refused,
// named, rather than compared as a design with every element removed. (laytint-plot draws it
// as an empty sheet, so there is no refusal of its to share.) A design with no element is one.
TEST_F(LaytintDiffTest, FileWithNoDesignIsRefused) {
  std::mt19937 random(11);
  std::string noise = "a line of text\n";
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random() & 0xFF);
  const std::string junk = Write("junk.ORV", noise);
  const std::string board = Write("board.ORV", Board());
  const std::string empty = Write("empty.ORV", Lines{"#DATA"});
  const std::string holeOnly = Write("hole.ORV", Lines{Board()[1]});
  const std::string refused =
      "' holds no design: no record, no #DATA, #RATS or #NETCFG "
      "section; nothing compared\n";
  // (old, new, exit status, standard error)
  const std::vector<std::tuple<std::string, std::string, int, std::string>> cases{
      {junk, board, 2, "laytint-diff: '" + junk + refused},
      {board, junk, 2, "laytint-diff: '" + junk + refused},
      {junk, junk, 2, "laytint-diff: '" + junk + refused},
      // Mismatch rows: designs with little or nothing in them are compared.
      {empty, board, 1, ""},
      {holeOnly, board, 1, ""},
  };
  for (const auto& [older, newer, exitCode, err] : cases) {
    SCOPED_TRACE(older + " " + newer);
    const CommandResult run = Diff("--summary-only " + Quote(older) + " " + Quote(newer));
    EXPECT_EQ(run.exitCode, exitCode) << run.out;
    EXPECT_EQ(run.err, err);
  }
  EXPECT_EQ(folder_.Names(), (Lines{"board.ORV", "empty.ORV", "hole.ORV", "junk.ORV"}));
}

// The holes are a pass --layers names like a layer: left out of the list, they are not
// compared, counted, drawn or reported.
TEST_F(LaytintDiffTest, LayersChooseTheHolesToo) {
  Lines revision = Board();
  revision[1] = WithField(revision[1], 10, "7000");  // the hole before the data, resized
  const std::string designs =
      " " + Quote(Write("before.ORV", Board())) + " " + Quote(Write("after.ORV", revision));
  const std::string holes = Row("holes", 1, 1, 0) + Total(1, 1, 1, 0);
  const struct {
    std::string options;
    int exitCode;
    std::string out;
  } cases[] = {
      {"", 1, holes},  // mismatch: the change is there to be seen
      {"--layers holes", 1, holes},
      {"--layers SILK1A,holes", 1, holes},
      {"--layers SILK1A", 0, Total(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const CommandResult run = Diff("--summary-only " + c.options + designs);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  const CommandResult json = Diff("--summary-only --layers OUTLB --json -" + designs);
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"OUTLB\""), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\"holes\""), std::string::npos) << json.out;
  // The viewer's page draws the holes' groups only when they are chosen.
  for (const bool chosen : {true, false}) {
    const std::string html = folder_.Path("view.html");
    const CommandResult run = Diff(std::string("--layers OUTLB") + (chosen ? ",holes" : "") +
                                   " -o " + Quote(html) + designs);
    EXPECT_EQ(run.exitCode, chosen ? 1 : 0) << run.err;
    EXPECT_EQ(ReadBytes(html).find("{\"name\":\"holes/") != std::string::npos, chosen);
  }
  EXPECT_EQ(Diff("--layers holes,TOP99" + designs).exitCode, 2);
}

}  // namespace
}  // namespace laytint

namespace laytint {
namespace {

// Each change of a layer's page is ringed in its class's colour, clear of what it rings, with
// its number in the list beside the ring; mirrored, the ring goes where the change went. Two
// edits on TOP1: the second track put on SIG (reassigned, 20..40 mm at y 30 mm: number 1, the
// list going by x) and the surface pad deleted (removed, at 50, 30 mm: number 2).
TEST_F(LaytintDiffTest, EveryChangeIsRingedAndNumbered) {
  Lines revision = Board();
  revision[kSecondTrack] = WithField(revision[kSecondTrack], 4, "3");
  revision.erase(revision.begin() + kSurfacePad);
  const std::string designs =
      " " + Quote(Write("before.ORV", Board())) + " " + Quote(Write("after.ORV", revision));
  const CommandResult listed = Diff("--list --summary-only --layers TOP1" + designs);
  ASSERT_EQ(listed.exitCode, 1) << listed.err;
  ASSERT_TRUE(std::regex_search(listed.out, std::regex("\n +1 +TOP1 +reassigned .*\n +2 +TOP1 +"
                                                       "removed [^\n]*\n$")))
      << listed.out;

  // (the change's name, its box's centre and half diagonal in design units, its colour, whether
  // a ring is there)
  const struct {
    const char* name;
    DesignPoint centre;
    double halfDiagonal;
    bool (*shows)(const std::uint8_t*);
    const char* number;
    bool ringed;
  } cases[] = {
      {"the track put on another net", {300000, 300000}, 100000, ReassignedViolet, "1", true},
      {"the pad deleted", {500000, 300000}, 2000, RemovedRed, "2", true},
      // Mismatch row: nothing changed in the board's upper right corner.
      {"mismatch: nothing changed there", {800000, 600000}, 0, RemovedRed, "", false},
  };
  constexpr double kDpi = 288;
  constexpr double kPixelsPerPoint = kDpi / 72;
  // The ring lies in this band beyond the change's corners on paper: clear of it, near enough
  // to be its.
  constexpr double kRingNearestPt = 3;
  constexpr double kRingFarthestPt = 20;
  constexpr int kAngles = 32;
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as seen from the top");
    const std::string options = mirror ? "--mirror " : "";
    const std::string pdf = folder_.Path("rings.pdf");
    const std::string html = folder_.Path("rings.html");
    for (const std::string& output : {pdf, html}) {
      const CommandResult run = Diff(options + "--layers TOP1 -o " + Quote(output) + designs);
      ASSERT_EQ(run.exitCode, 1) << run.err;
    }
    const PageMapping mapping = MappingOf(ReadBytes(html));
    const std::string stem = folder_.Path("rings");
    const CommandResult render =
        RunCommand("pdftoppm -r " + std::to_string(static_cast<int>(kDpi)) +
                   " -f 2 -l 2 -singlefile " + Quote(pdf) + " " + Quote(stem));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.err, "");
    const RgbImage image = DecodePpm(ReadBytes(stem + ".ppm"));
    const CommandResult words = RunCommand("pdftotext -bbox -f 2 -l 2 " + Quote(pdf) + " -");
    ASSERT_EQ(words.exitCode, 0) << words.err;
    EXPECT_EQ(words.err, "");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const double xPt = mapping.offsetX + c.centre.x * mapping.pointsPerUnit;
      const double centreX = (mirror ? mapping.mirrorOffset - xPt : xPt) * kPixelsPerPoint;
      const double centreY =
          (mapping.heightPt - (mapping.offsetY + c.centre.y * mapping.pointsPerUnit)) *
          kPixelsPerPoint;
      const double cornerPt = c.halfDiagonal * mapping.pointsPerUnit;
      // Each direction from the centre meets the ring's colour within the band.
      int ringed = 0;
      for (int a = 0; a < kAngles; ++a) {
        const double angle = 2 * 3.14159265358979 * a / kAngles;
        for (double r = (cornerPt + kRingNearestPt) * kPixelsPerPoint;
             r <= (cornerPt + kRingFarthestPt) * kPixelsPerPoint; r += 0.5) {
          const int x = static_cast<int>(centreX + r * std::cos(angle));
          const int y = static_cast<int>(centreY - r * std::sin(angle));
          if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
          if (c.shows(image.At(x, y))) {
            ++ringed;
            break;
          }
        }
      }
      // Its number: a word of the page up and to the right of the change on paper, beside the
      // ring (the word's top left corner, in points from the page's top left).
      bool numbered = false;
      const std::regex word(
          "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
          "yMax=\"[0-9.]+\">([^<]*)</word>");
      for (auto it = std::sregex_iterator(words.out.begin(), words.out.end(), word);
           it != std::sregex_iterator(); ++it) {
        const double dx = std::stod((*it)[1]) - centreX / kPixelsPerPoint;
        const double dy = centreY / kPixelsPerPoint - std::stod((*it)[2]);
        const double distance = std::hypot(dx, dy);
        numbered = numbered || ((*it)[3] == c.number && dx > 0 && dy > 0 && distance > cornerPt &&
                                distance < cornerPt + 2 * kRingFarthestPt);
      }
      if (c.ringed) {
        EXPECT_EQ(ringed, kAngles);
        EXPECT_TRUE(numbered) << words.out;
      } else {
        EXPECT_LT(ringed, kAngles / 4);
      }
    }
  }
}

}  // namespace
}  // namespace laytint
