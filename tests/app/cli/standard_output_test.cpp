// laytint-plot's "-o -": the document to standard output, for a pipe ("laytint-plot -o - d.ORV |
// lp"). The document is made whole first; a save that fails sends nothing, and what cannot go to
// a stream is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/pdf_golden.h"

namespace laytint {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

std::string Exe() { return Quote(LAYTINT_PLOT_EXE); }

// A run of laytint-plot whose standard output went into a pipe.
struct PipedRun {
  int exitCode = -1;  // laytint-plot's
  std::string err;
  std::string piped;  // what the pipe's reader got
};

class StandardOutputTest : public ::testing::Test {
 protected:
  StandardOutputTest() {
    fs::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV", folder_.Path("sample.ORV"));
  }

  // laytint-plot run in the folder, `prefix` before it (a limit, say), its standard output
  // read by cat from a pipe.
  PipedRun PlotIntoAPipe(const std::string& arguments, const std::string& prefix = "") {
    ScratchDir capture;
    const CommandResult run =
        RunCommand("cd " + Quote(folder_.Path("")) + " && { " + prefix + Exe() + " " + arguments +
                   "; echo $? >" + Quote(capture.Path("status")) + "; } | cat >" +
                   Quote(capture.Path("piped")));
    const std::string status = ReadBytes(capture.Path("status"));
    return PipedRun{status.empty() ? -1 : std::stoi(status), run.err,
                    ReadBytes(capture.Path("piped"))};
  }

  ScratchDir folder_;
};

struct StreamCase {
  const char* name;
  std::string options;
  const char* file;  // the same save's file, for the bytes to compare
};

void PrintTo(const StreamCase& stream, std::ostream* out) { *out << stream.name; }

class WholeDocument : public StandardOutputTest,
                      public ::testing::WithParamInterface<StreamCase> {};

// The pipe takes the bytes that "-o file" writes, and nothing else is made: no file "-", no
// work file left. A save that fails while the document is made (its file may not grow beyond
// one byte short of the whole) sends nothing at all.
TEST_P(WholeDocument, PipeTakesTheBytesOfTheFileOrNothing) {
  const StreamCase& stream = GetParam();
  const CommandResult saved = RunCommand("cd " + Quote(folder_.Path("")) + " && " + Exe() + " -q " +
                                         stream.options + " -o " + stream.file + " sample.ORV");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  const std::string expected = ReadBytes(folder_.Path(stream.file));
  const Lines names = {stream.file, "sample.ORV"};

  const PipedRun run = PlotIntoAPipe("-q " + stream.options + " -o - sample.ORV");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.piped == expected) << run.piped.size() << " bytes, not " << expected.size();
  EXPECT_EQ(folder_.Names(), names);
  const ScratchDir readers;  // their own files go beside what they read
  const std::string piped = readers.Path(std::string("piped-") + stream.file);
  testing::WriteBytes(piped, run.piped);
  if (stream.options.find("svg") == std::string::npos) {
    testing::ExpectReadersAccept(piped);
  } else {
    const CommandResult lint = RunCommand("xmllint --noout " + Quote(piped));
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
  }

  const std::string limit =
      "trap '' XFSZ; prlimit --fsize=" + std::to_string(expected.size() - 1) + " -- ";
  const PipedRun failed = PlotIntoAPipe("-q " + stream.options + " -o - sample.ORV", limit);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.ends_with("': File too large\n")) << failed.err;
  EXPECT_EQ(failed.piped.size(), 0u);
  EXPECT_EQ(folder_.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, WholeDocument,
    ::testing::Values(StreamCase{"Pdf", "--layers TOP1,BOT1,OUTLB", "file.PDF"},
                      StreamCase{"PdfPagePerLayerCompressed",
                                 "--pages per-layer --layers TOP1,BOT1,OUTLB --compress",
                                 "file.PDF"},
                      StreamCase{"Svg", "--format svg --layers TOP1,OUTLB", "file.svg"}),
    [](const ::testing::TestParamInfo<StreamCase>& tested) { return tested.param.name; });

struct RefusalCase {
  const char* name;
  std::string arguments;
  std::string message;  // on stderr, after "laytint-plot: "
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class StreamRefusal : public StandardOutputTest,
                      public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StreamRefusal, ExitsTwoAndSendsAndWritesNothing) {
  const PipedRun run = PlotIntoAPipe(GetParam().arguments + " sample.ORV");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.starts_with("laytint-plot: " + GetParam().message)) << run.err;
  EXPECT_EQ(run.piped, "");
  EXPECT_EQ(folder_.Names(), Lines{"sample.ORV"});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StreamRefusal,
    ::testing::Values(
        // A file for each page: several documents, where the stream takes one.
        RefusalCase{"SvgFilesOfTheirOwnPages",
                    "--format svg --pages per-layer --layers TOP1,BOT1 -o -",
                    "SVG pages in files of their own are several files, and standard output "
                    "takes one document; nothing written\n"},
        // An empty name is no name: not silently the name beside the design.
        RefusalCase{"EmptyOutputName", "-o ''",
                    "--output: an empty output name names no file (leave the output out for the "
                    "name beside the design); nothing written\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& tested) { return tested.param.name; });

// A terminal shows no PDF: refused. (script(1) gives the program a terminal; what it writes
// there, stderr too, is what the terminal shows.)
TEST_F(StandardOutputTest, TerminalIsRefused) {
  if (RunCommand("command -v script").exitCode != 0) GTEST_SKIP() << "no script(1)";
  const CommandResult run = RunCommand("cd " + Quote(folder_.Path("")) + " && script -qec " +
                                       Quote(Exe() + " -q -o - sample.ORV") + " /dev/null");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("laytint-plot: standard output is a terminal, which takes no document "
                         "(send it to a pipe or a file); nothing written"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(folder_.Names(), Lines{"sample.ORV"});
}

// A reader that goes away before the end (head) fails the save with a message, instead of
// ending the program by SIGPIPE with its work files left behind.
TEST_F(StandardOutputTest, ReaderThatGoesAwayFailsTheSaveAndLeavesNoWorkFile) {
  const fs::path generator =
      fs::path(LAYTINT_PLOT_EXE).parent_path() / "tools" / "laytint-gen-design";
  ASSERT_TRUE(fs::exists(generator)) << "build the target laytint-gen-design first";
  ASSERT_EQ(RunCommand(Quote(generator.string()) + " --size 2M --seed 1 -o " +
                       Quote(folder_.Path("big.ORV")))
                .exitCode,
            0);
  ScratchDir capture;
  const CommandResult run =
      RunCommand("cd " + Quote(folder_.Path("")) + " && { " + Exe() +
                 " -q --layers TOP1,BOT1,OUTLB -o - big.ORV; echo $? >" +
                 Quote(capture.Path("status")) + "; } | head -c 100 >/dev/null");
  EXPECT_EQ(ReadBytes(capture.Path("status")), "1\n");
  EXPECT_EQ(run.err, "laytint-plot: cannot write standard output: Broken pipe\n");
  EXPECT_EQ(folder_.Names(), (Lines{"big.ORV", "sample.ORV"}));
}

}  // namespace
}  // namespace laytint
