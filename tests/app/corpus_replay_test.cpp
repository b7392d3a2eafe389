// Every design of tests/data/corpus (hostile hand-made files and what the fuzzers kept) is
// loaded from its file and saved to disk: each save writes a document that qpdf checks without
// a word, or fails with the error its README lists for it, leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/load_design.h"
#include "app/plot_job.h"
#include "layers/layer_table.h"
#include "design/line_reader.h"
#include "plot/rats_density.h"
#include "support/pdf_golden.h"
#include "util/errors.h"

namespace laytint {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteBytes;

const std::string kCorpus = std::string(LAYTINT_TEST_DATA_DIR) + "/corpus";

// The option sets a design is saved with; they are also those that scripts/fuzz.sh uses to
// choose which fuzzer finds may join the corpus.
struct OptionSet {
  const char* name;
  std::vector<std::string> layers;  // empty: every layer a box selects
  bool solid = true;
  bool mirror = false;
  bool netColours = false;
  bool layerColours = false;
  char holes = '1';  // '0' none, '1' all, '2' by layer
  bool density = false;
  double scale = 1;
  double width = 0.0001;
  bool title = true;
  bool metalCheckOff = false;
};

const OptionSet kOptionSets[] = {
    {"outline-layer", {"OUTLB"}},
    {"every-layer", {}, false, true, true, false, '2', true, 0.5, 0.5},
    {"layer-colours",
     {"TOP1", "BOT1", "SILK1A", "REGISTA", "METALUA", "OUTLB", "RATSB"},
     true, false, false, true, '1', false, 2, 0.0001, false, true},
    // The smallest scale the controls take ("5e-324" in the window): any extents fit a page.
    {"smallest-scale", {}, false, false, false, false, '1', true, 4.9406564584124654e-324, 0.5},
};

// What a design's saves must come to, from the table in the corpus README.
struct Expectation {
  enum class Kind { Saved, Error, LeftOut } kind = Kind::Saved;
  std::string text;  // a part of the error, or of the message about records left out
};

// Rows by file, then by option set ("all": every set without a row of its own).
using Manifest = std::map<std::string, std::map<std::string, Expectation>>;

Expectation ExpectationFor(const Manifest& manifest, const std::string& file, const char* set) {
  const auto rows = manifest.find(file);
  if (rows == manifest.end()) return {};
  if (const auto row = rows->second.find(set); row != rows->second.end()) return row->second;
  if (const auto row = rows->second.find("all"); row != rows->second.end()) return row->second;
  return {};
}

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" `");
  const auto last = text.find_last_not_of(" `");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Rows "| `file` | set | outcome | `text` |", the outcome "saved", "error" or "left out".
Manifest ReadManifest() {
  Manifest rows;
  std::istringstream in(ReadBytes(kCorpus + "/README.md"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|')) cells.push_back(Trim(cell));
    if (cells.size() < 4 || !cells[0].ends_with(".ORV")) continue;
    const std::string& set = cells[1];
    if (set != "all" && std::none_of(std::begin(kOptionSets), std::end(kOptionSets),
                                     [&set](const OptionSet& o) { return set == o.name; })) {
      ADD_FAILURE() << "manifest row for an option set the test does not have: " << line;
    }
    Expectation expectation;
    if (cells[2] == "error") {
      expectation.kind = Expectation::Kind::Error;
    } else if (cells[2] == "left out") {
      expectation.kind = Expectation::Kind::LeftOut;
    } else if (cells[2] != "saved") {
      ADD_FAILURE() << "manifest row with an outcome other than saved, error, left out: " << line;
    }
    expectation.text = cells[3];
    rows[cells[0]][set] = expectation;
  }
  return rows;
}

struct Outcome {
  std::optional<std::string> error;
  bool written = false;
  std::vector<std::string> messages;
};

// The plot job of the CLI: load, the density map when asked for, the PDF at `output`.
Outcome Save(const std::string& designPath, const OptionSet& set, const std::string& output) {
  PlotJob job;
  job.design = designPath;
  PlotOptions& options = job.options;
  options.layers = set.layers.empty()
                       ? std::vector<std::string>(kDrawingOrder.begin(), kDrawingOrder.end())
                       : InDrawingOrder(set.layers);
  options.display = set.solid ? Display::Solid : Display::Outline;
  options.mirror = set.mirror;
  options.colouring = set.netColours     ? Colouring::NetColours
                      : set.layerColours ? Colouring::LayerColours
                                         : Colouring::Black;
  options.holes = set.holes == '1'   ? HoleMarks::All
                  : set.holes == '2' ? HoleMarks::ByFirstLayer
                                     : HoleMarks::None;
  options.densityMap = set.density;
  options.scale = set.scale;
  options.singleLineWidthMm = set.width;
  options.titleBlock = set.title;
  options.metalMaskCheck = !set.metalCheckOff;
  job.outputPath = output;
  job.seed = 7;
  Outcome outcome;
  try {
    const PlotOutcome saved = RunPlotJob(job);
    outcome.written = saved.written;
    outcome.messages = saved.messages;
  } catch (const LaytintError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

void ExpectOutcome(const Outcome& outcome, const Expectation& expected) {
  switch (expected.kind) {
    case Expectation::Kind::Error:
      ASSERT_TRUE(outcome.error.has_value()) << "saved, expected: " << expected.text;
      EXPECT_NE(outcome.error->find(expected.text), std::string::npos) << *outcome.error;
      return;
    case Expectation::Kind::Saved:
    case Expectation::Kind::LeftOut:
      ASSERT_FALSE(outcome.error.has_value()) << *outcome.error;
      EXPECT_TRUE(outcome.written);
      for (const std::string& message : outcome.messages) {
        // The only message a save of ticked layers may bring is the one about records left out.
        EXPECT_NE(message.find("left out"), std::string::npos) << message;
      }
      if (expected.kind == Expectation::Kind::LeftOut) {
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_NE(outcome.messages[0].find(expected.text), std::string::npos) << outcome.messages[0];
      }
      return;
  }
}

// qpdf --check over every file, two at a time: the files with what qpdf said about them, when
// it exited other than 0 or wrote anything on stderr. Many designs draw alike: a document is
// checked once for all the files that hold its very bytes.
std::map<std::string, std::string> QpdfComplaints(const std::string& folder,
                                                   const std::vector<std::string>& pdfs) {
  std::map<std::string, std::vector<std::string>> byBytes;
  for (const std::string& pdf : pdfs) byBytes[ReadBytes(pdf)].push_back(pdf);
  const std::string list = folder + "/qpdf-list";
  std::string names;
  for (const auto& [bytes, same] : byBytes) names += same.front() + '\0';
  WriteBytes(list, names);
  const testing::CommandResult run = RunCommand(
      "xargs -0 -P 2 -n 64 sh -c 'for f; do qpdf --check \"$f\" >\"$f.out\" 2>\"$f.err\"; "
      "echo \"$? $f\"; done' sh <" + Quote(list));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, int> exits;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    exits[line.substr(space + 1)] = std::stoi(line.substr(0, space));
  }
  std::map<std::string, std::string> complaints;
  for (const auto& [bytes, same] : byBytes) {
    const std::string& checked = same.front();
    const std::string err = ReadBytes(checked + ".err");
    const auto exit = exits.find(checked);
    if (exit == exits.end() || exit->second != 0 || !err.empty()) {
      const std::string complaint =
          "exit " + (exit == exits.end() ? std::string("?") : std::to_string(exit->second)) +
          "\n" + ReadBytes(checked + ".out") + err;
      for (const std::string& pdf : same) complaints[pdf] = complaint;
    }
    fs::remove(checked + ".out");
    fs::remove(checked + ".err");
  }
  fs::remove(list);
  return complaints;
}

// Names of the files in `folder` that are neither a design copy nor a document.
std::vector<std::string> LeftBehind(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".ORV" && ext != ".pdf") names.push_back(entry.path().filename().string());
  }
  return names;
}

// Saves designs copied into a scratch folder (a save makes its work files beside the design,
// and the corpus folder is no place for them) and gathers the documents for one qpdf batch.
struct Replay {
  ScratchDir scratch;
  std::vector<std::string> pdfs;

  void Run(const std::string& name, const std::string& bytes, const Manifest& manifest,
           const std::vector<const OptionSet*>& sets) {
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '-');
    const std::string design = scratch.Write(flat, bytes);
    for (const OptionSet* set : sets) {
      SCOPED_TRACE(name + " with " + set->name);
      const Expectation expected = ExpectationFor(manifest, name, set->name);
      const std::string output = scratch.Path() + "/" + flat + "." + set->name + ".pdf";
      ExpectOutcome(Save(design, *set, output), expected);
      if (fs::exists(output)) {
        EXPECT_NE(expected.kind, Expectation::Kind::Error) << "a failed save left " << output;
        pdfs.push_back(output);
      }
    }
  }

  void ExpectReadersAcceptAll() {
    for (const auto& [pdf, complaint] : QpdfComplaints(scratch.Path(), pdfs)) {
      ADD_FAILURE() << pdf << ": qpdf --check: " << complaint;
    }
    EXPECT_EQ(LeftBehind(scratch.Path()), std::vector<std::string>{});
  }
};

TEST(CorpusReplayTest, EveryDesignSavesOrFailsWithItsListedError) {
  const Manifest manifest = ReadManifest();
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (entry.is_regular_file() && entry.path().extension() == ".ORV") {
      names.push_back(fs::relative(entry.path(), kCorpus).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 100u) << "the corpus is missing";
  for (const auto& [name, row] : manifest) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name))
        << "the README lists '" << name << "', which is not in the corpus";
  }

  Replay replay;
  std::size_t rotation = 0;
  for (const std::string& name : names) {
    // The hand-made files go through every option set; the fuzzers' finds, many and alike,
    // through one each in turn, so that the qpdf runs stay few.
    std::vector<const OptionSet*> sets;
    if (name.rfind("hand/", 0) == 0) {
      for (const OptionSet& set : kOptionSets) sets.push_back(&set);
    } else {
      sets.push_back(&kOptionSets[rotation++ % std::size(kOptionSets)]);
    }
    replay.Run(name, ReadBytes(kCorpus + "/" + name), manifest, sets);
  }
  replay.ExpectReadersAcceptAll();
}

// A line as long as the reader takes, and one byte longer: too long for a design record, and
// too big for the corpus in git.
TEST(CorpusReplayTest, LinesUpToTheLimitSaveAndLongerOnesFail) {
  struct Case {
    const char* name;
    std::size_t lineBytes;
    Expectation expected;
  };
  const std::string limit = std::to_string(LineReader::kMaxLineBytes);
  const Case cases[] = {
      {"line-at-limit.ORV", LineReader::kMaxLineBytes, {}},
      {"line-over-limit.ORV", LineReader::kMaxLineBytes + 1,
       {Expectation::Kind::Error, "line 3: longer than " + limit + " bytes"}},
  };
  Manifest manifest;
  for (const Case& c : cases) manifest[c.name]["all"] = c.expected;
  Replay replay;
  for (const Case& c : cases) {
    const std::string head =
        "#DATA\r\nLINE 16 0 0 0 200 2000 0 100000 100000 600000 100000\r\n#COMMENT ";
    std::string design = head + std::string(c.lineBytes - 9, 'x') + "\r\n";
    design += "LINE 16 0 0 0 200 2000 0 100000 400000 600000 400000\r\n#RATS\r\n";
    std::vector<const OptionSet*> sets;
    for (const OptionSet& set : kOptionSets) sets.push_back(&set);
    replay.Run(c.name, design, manifest, sets);
  }
  replay.ExpectReadersAcceptAll();
}

// The check above would let a broken document through if qpdf's complaints never reached it.
TEST(CorpusReplayTest, TheReaderCheckRejectsABrokenDocument) {
  ScratchDir scratch;
  const std::string design = scratch.Write("board.ORV", ReadBytes(kCorpus + "/hand/cr-line-ends.ORV"));
  const std::string good = scratch.Path() + "/good.pdf";
  ASSERT_FALSE(Save(design, kOptionSets[0], good).error.has_value());
  std::string bytes = ReadBytes(good);
  const auto length = bytes.find("/Length ");
  ASSERT_NE(length, std::string::npos);
  bytes.insert(length + 8, "1");  // a stream length that does not end at "endstream"
  const std::string broken = scratch.Path() + "/broken.pdf";
  WriteBytes(broken, bytes);

  const std::map<std::string, std::string> complaints =
      QpdfComplaints(scratch.Path(), {good, broken});
  EXPECT_EQ(complaints.count(good), 0u);
  ASSERT_EQ(complaints.count(broken), 1u);
  EXPECT_NE(complaints.at(broken).find("expected endstream"), std::string::npos)
      << complaints.at(broken);
}

}  // namespace
}  // namespace laytint
