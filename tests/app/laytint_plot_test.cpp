// laytint-plot run as a program on real files; its PDFs are checked by real readers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/pdf_test_support.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::TempFolder;
using testing::WriteBytes;

// A header, an empty data section and an empty rats section: the plot of it holds only the page,
// the grey stroke colour and the title block.
constexpr const char* kDesignWithoutData = "HEADER\r\n#DATA\r\n#RATS\r\n";

// The arguments are pasted in unquoted, so the shell splits them; callers quote any path
// themselves.
CommandResult Plot(const std::string& arguments) {
  return RunCommand(Quote(LAYTINT_PLOT_EXE) + " " + arguments);
}

class PlotCommandTest : public ::testing::Test {
 protected:
  // Each test starts in a fresh folder holding just sample.ORV and blank.ORV. The checks of
  // folder_.Names() therefore catch any output or work file the program leaves behind.
  PlotCommandTest() {
    std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV",
                               folder_.Path("sample.ORV"));
    WriteBytes(folder_.Path("blank.ORV"), kDesignWithoutData);
  }

  // Quoted, ready to paste into a command line.
  std::string Sample() const { return Quote(folder_.Path("sample.ORV")); }

  TempFolder folder_;
};

TEST_F(PlotCommandTest, WithoutOptionsWritesTheSaveOfAFreshStart) {
  const CommandResult run = Plot(Quote(folder_.Path("blank.ORV")));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // OUTLB, solid, holes, title block, scale 1, suffix FILE: the golden of the core's save.
  const testing::GoldenPdf golden{
      " 842  595",
      [] {
        // The expected content stream: the prologue, a mid-grey stroke colour, then the title
        // lines of the caption.
        Lines content = testing::Prologue();
        content.push_back("0.5 0.5 0.5 RG");
        for (const std::string& line :
             testing::TitleLines(testing::Caption("FILE", "TOP VIEW", "100", "A4 \x89\xA1"))) {
          content.push_back(line);
        }
        return content;
      }(),
      201,
      {12, 131, 208, 371, 672, 1095, 1210, 1287, 1372},
      1630};
  // Without -o, the PDF lands beside the design, named after its base name, "_" and the suffix.
  EXPECT_EQ(ReadBytes(folder_.Path("blank_FILE.PDF")), testing::GoldenBytes(golden));
  // Besides the PDF no file is left, so a work file that is not cleaned up fails here.
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "blank_FILE.PDF", "sample.ORV"}));
}

class PlotCommandOptions : public PlotCommandTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(PlotCommandOptions, WritesAPdfThatReadersAccept) {
  const std::string output = folder_.Path("out.PDF");
  // The "" case leaves only a stray space before -o, which the shell drops.
  const CommandResult run = Plot(std::string(GetParam()) + " -o " + Quote(output) + " " + Sample());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress bar when stderr is no terminal
  testing::ExpectReadersAccept(output);
  // With -o, only the named file appears; no "<base>_FILE.PDF" is written beside the design.
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "out.PDF", "sample.ORV"}));
}

// Among the cases: a layer name with non-ASCII characters, and a suffix in single quotes. The
// shell passes the suffix on as a(b)\表, backslash included.
INSTANTIATE_TEST_SUITE_P(
    Choices, PlotCommandOptions,
    ::testing::Values(
        "", "--layers TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,STOPUA,STOPLB,OUTLB,RATSB",
        "--layers TOP1,BOT1,SILK1A,OUTLB --outline --mirror --net-colours --holes by-layer",
        "--layers TOP1,BOT1,VDD1 --layer-colours --holes none --no-title --scale 2.5",
        "--layers RATSB,OUTLB --density --seed 3",
        "--layers P角度A,METALUA,METALLB,HOLEA,SIZEUA,WORK1A --no-metal-check --width 0.5 "
        "--outline",
        "--layers TOP1,OUTLB --scale 10",  // a page beyond A0
        "--layers TOP1,OUTLB --scale 0.1 --suffix 'a(b)\\表'",
        "--layers TOP1,BOT1,SILK1A,OUTLB --net-colours --legend --ruler --mirror --scale 2.5",
        "--layers TOP1,BOT1,OUTLB --layer-colours --legend --ruler --scale 10"));

// A different order and a repeated BOT1 must give byte-identical PDFs, so the drawing order is the
// program's own and a repeat adds nothing.
TEST_F(PlotCommandTest, LayerOrderGivenDoesNotChangeTheDrawing) {
  const std::string a = folder_.Path("a.PDF");
  const std::string b = folder_.Path("b.PDF");
  EXPECT_EQ(Plot("--layers TOP1,BOT1,SILK1A -o " + Quote(a) + " " + Sample()).exitCode, 0);
  EXPECT_EQ(Plot("--layers SILK1A,BOT1,TOP1,BOT1 -o " + Quote(b) + " " + Sample()).exitCode, 0);
  EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

TEST_F(PlotCommandTest, SeedReproducesTheDensityStars) {
  // Each call writes its own file and returns the bytes; a failed run also fails the test through
  // the EXPECT inside.
  const auto plot = [&](const std::string& seed, const std::string& name) {
    EXPECT_EQ(Plot("--layers RATSB --density --seed " + seed + " -o " + Quote(folder_.Path(name)) +
                   " " + Sample())
                  .exitCode,
              0);
    return ReadBytes(folder_.Path(name));
  };
  const std::string first = plot("5", "1.PDF");
  // Without filled stars, both runs would compare two empty drawings and the seed checks below
  // would prove nothing.
  EXPECT_NE(first.find(" rg\r\n"), std::string::npos);  // the sample has rats lines
  EXPECT_EQ(plot("5", "2.PDF"), first);
  // A different seed must move the stars, so equal bytes here would mean the seed is ignored.
  EXPECT_NE(plot("6", "3.PDF"), first);
}

class PlotCommandBadArguments : public PlotCommandTest,
                                public ::testing::WithParamInterface<const char*> {};

// design.ORV does not exist in the folder. Exit 2 rather than 1 shows the arguments are refused
// before any design is opened.
TEST_P(PlotCommandBadArguments, ExitTwoWithAMessageAndNoFile) {
  const CommandResult run = Plot(GetParam());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "sample.ORV"}));
}

// The cases show number forms that are refused: exponent, hex, inf, a leading space, an empty
// value, and 10.0001 just past the top scale of 10. Also refused: lower-case layer names, an empty
// layer list, conflicting options, one -o with two designs, and no design at all.
INSTANTIATE_TEST_SUITE_P(
    Arguments, PlotCommandBadArguments,
    ::testing::Values("--layers TOP1,XYZ design.ORV", "--layers OPT2 design.ORV",
                      "--layers top1 design.ORV", "--layers , design.ORV",
                      "--solid --outline design.ORV", "--net-colours --layer-colours design.ORV",
                      "--scale 0 design.ORV", "--scale 10.0001 design.ORV", "--scale -1 design.ORV",
                      "--scale abc design.ORV", "--scale 1e0 design.ORV", "--scale '' design.ORV",
                      "--scale ' 2' design.ORV", "--width 0x1 design.ORV", "--width inf design.ORV",
                      "--holes some design.ORV", "--seed -1 design.ORV", "--seed 0x10 design.ORV",
                      "-o x.PDF a.ORV b.ORV", "--bogus design.ORV", ""));

TEST_F(PlotCommandTest, ScaleAndWidthTakePlainDecimals) {
  // A bare leading or trailing dot is accepted, as are scale 10 itself and widths of 0 and -1.
  for (const char* options : {"--scale 10 --width 0", "--scale .5 --width -1", "--scale 5."}) {
    const CommandResult run = Plot(std::string(options) + " " + Sample());
    EXPECT_EQ(run.exitCode, 0) << options << run.err;
  }
}

TEST_F(PlotCommandTest, UnreadableDesignIsNamedAndExitsOne) {
  const std::string missing = folder_.Path("missing.ORV");
  const CommandResult run = Plot(Quote(missing));
  EXPECT_EQ(run.exitCode, 1);
  // The file error gets exit 1, the program name and the system's text for errno, and no PDF is
  // left behind.
  EXPECT_EQ(run.err, "laytint-plot: cannot open '" + missing + "': No such file or directory\n");
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "sample.ORV"}));
}

TEST_F(PlotCommandTest, SeveralDesignsEachGetTheirPdfAndEachFailureIsNamed) {
  const std::string missing = folder_.Path("missing.ORV");
  // The missing design sits between two good ones, so the run must go on past the failure.
  const CommandResult run =
      Plot(Sample() + " " + Quote(missing) + " " + Quote(folder_.Path("blank.ORV")));
  // One failure is enough to make the exit code 1, even though the other two PDFs are written.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "laytint-plot: cannot open '" + missing + "': No such file or directory\n");
  EXPECT_EQ(folder_.Names(),
            (Lines{"blank.ORV", "blank_FILE.PDF", "sample.ORV", "sample_FILE.PDF"}));
}

TEST_F(PlotCommandTest, DesignPathIsTakenAsGiven) {
  // No clean-up of the argument and no cut at ",": the whole name is the design.
  const std::string odd = folder_.Path("my board,rev 2.ORV");
  std::filesystem::copy_file(folder_.Path("blank.ORV"), odd);
  const CommandResult run = Plot("--suffix X " + Quote(odd));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The suffix X replaces FILE; everything before ".ORV", space and comma included, becomes the
  // base name.
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("my board,rev 2_X.PDF")));
}

TEST_F(PlotCommandTest, OutputInAMissingFolderFailsCleanly) {
  const std::string output = folder_.Path("gone/out.PDF");
  const CommandResult run = Plot("-o " + Quote(output) + " " + Sample());
  EXPECT_EQ(run.exitCode, 1);
  // The missing folder is not created, and no file appears anywhere.
  EXPECT_EQ(run.err, "laytint-plot: cannot create '" + output + "': No such file or directory\n");
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "sample.ORV"}));
}

TEST_F(PlotCommandTest, InfoPrintsTheScanInsteadOfPlotting) {
  // --info writes its scan to standard output and no file. The paper stays A4 even at scale 2.
  const CommandResult run = Plot("--info --scale 2 " + Sample());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("paper: A4 横"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("OUTLB 55"), std::string::npos) << run.out;
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "sample.ORV"}));
  // An unreadable design fails --info the same way as a plot.
  EXPECT_EQ(Plot("--info " + Quote(folder_.Path("missing.ORV"))).exitCode, 1);
}

TEST_F(PlotCommandTest, HelpAndVersion) {
  const CommandResult help = Plot("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--layers", "--outline", "--holes", "--density", "--seed", "--info",
                             "--ruler", "--legend"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const CommandResult version = Plot("--version");
  EXPECT_EQ(version.exitCode, 0);
  // LAYTINT_VERSION comes from the build, so the test follows whatever version is built.
  EXPECT_EQ(version.out, std::string("laytint-plot ") + LAYTINT_VERSION + "\n");
}

TEST_F(PlotCommandTest, ProgressBarOnlyOnATerminalAndNotWhenQuiet) {
  // Without script(1) there is no way to give the program a terminal, so the test is skipped
  // rather than failed.
  if (RunCommand("command -v script").exitCode != 0) GTEST_SKIP() << "no script(1)";
  // script(1) gives the program a terminal; its output there is what the terminal shows.
  const auto onTerminal = [&](const std::string& options) {
    // -q drops script's own banner, -e passes on the program's exit code, and -c takes the whole
    // command as one argument, hence the second Quote. The typescript goes to /dev/null; what the
    // terminal shows comes back on standard output.
    return RunCommand("script -qec " +
                      Quote(Quote(LAYTINT_PLOT_EXE) + " " + options + " " + Sample()) +
                      " /dev/null");
  };
  const CommandResult shown = onTerminal("--layers TOP1,BOT1");
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.out.find("100%"), std::string::npos) << shown.out;
  const CommandResult quiet = onTerminal("-q --layers TOP1,BOT1");
  EXPECT_EQ(quiet.exitCode, 0);
  // With -q, not even a partial percentage may appear.
  EXPECT_EQ(quiet.out.find('%'), std::string::npos) << quiet.out;
}

// As root a folder's permissions bind nobody: the command then runs as the unprivileged user
// "nobody" (setpriv, util-linux), so these cases run the same as root in a plain container.
std::string AsUnprivileged(const std::string& command) {
  return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command
                          : command;
}

// A disk that fills up: no file of the run may grow beyond `bytes` (RLIMIT_FSIZE; writes past it
// fail with EFBIG, and the signal that would kill the program is ignored).
std::string WithFileSizeLimit(std::uint64_t bytes, const std::string& command) {
  // An ignored signal stays ignored across exec, so the program sees writes fail with EFBIG
  // instead of being killed by SIGXFSZ.
  return "trap '' XFSZ; prlimit --fsize=" + std::to_string(bytes) + " -- " + command;
}

TEST_F(PlotCommandTest, FullDiskLeavesNoWorkFileAndKeepsTheEarlierPdf) {
  // 3000 holes in outline display: twelve lines of circle each make the content far larger
  // than the design.
  std::string design = "#DATA\r\n";
  // The holes step 37 apart along x, so none of them coincide.
  for (int i = 0; i < 3000; ++i) {
    design +=
        "SSS 1 0 124 " + std::to_string(100000 + i * 37) + " 222e0 0 0 0 0 7d00 0 7d0 a410 0\r\n";
  }
  design += "#RATS\r\n";
  WriteBytes(folder_.Path("holes.ORV"), design);
  const std::string output = folder_.Path("holes_FILE.PDF");
  ASSERT_EQ(Plot("--outline " + Quote(folder_.Path("holes.ORV"))).exitCode, 0);
  const std::string full = ReadBytes(output);
  // The number after the first "/Length " is the size of the content stream; stoull stops at the
  // first non-digit.
  const std::uint64_t length = std::stoull(full.substr(full.find("/Length ") + 8));
  // The file must run more than 100 bytes past the content. Then a limit of length + 100 lets the
  // content fit but not the whole PDF.
  ASSERT_LT(length + 100, full.size());

  // The work file cannot grow: the save fails naming it; the PDF of the run before stays.
  for (const std::uint64_t limit : {std::uint64_t{64} * 1024, length + 100}) {
    WriteBytes(output, "old");
    const CommandResult run = RunCommand(WithFileSizeLimit(
        limit, Quote(LAYTINT_PLOT_EXE) + " --outline " + Quote(folder_.Path("holes.ORV"))));
    EXPECT_EQ(run.exitCode, 1) << limit;
    // Only the folder is fixed by the test, since the work file's name is the program's own.
    EXPECT_TRUE(run.err.starts_with("laytint-plot: cannot write '" + folder_.Path("")))
        << run.err;
    EXPECT_TRUE(run.err.ends_with("': File too large\n")) << run.err;
    EXPECT_EQ(ReadBytes(output), "old");
    // No work file may be left after the failure.
    EXPECT_EQ(folder_.Names(),
              (Lines{"blank.ORV", "holes.ORV", "holes_FILE.PDF", "sample.ORV"}));
  }
  // With the content within the limit and the whole file not, the output is the one named.
  const CommandResult run = RunCommand(WithFileSizeLimit(
      length + 100, Quote(LAYTINT_PLOT_EXE) + " --outline " + Quote(folder_.Path("holes.ORV"))));
  // Here the content fits and the final file does not, so the message names the output itself
  // rather than a work file.
  EXPECT_EQ(run.err, "laytint-plot: cannot write '" + output + "': File too large\n");
}

TEST_F(PlotCommandTest, ReadOnlyDesignFolderPutsTheWorkFilesBesideTheOutput) {
  namespace fs = std::filesystem;
  const std::string media = folder_.Path("media");
  const std::string out = folder_.Path("out");
  fs::create_directory(media);
  fs::create_directory(out);
  fs::copy_file(folder_.Path("blank.ORV"), media + "/blank.ORV");
  // Others may only pass through the test folder. media is readable but writable by nobody; out is
  // open to all.
  fs::permissions(folder_.Path(""), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(media, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  fs::permissions(out, fs::perms::all);
  const std::string exe = Quote(LAYTINT_PLOT_EXE);

  // With -o pointing into a writable folder, the run succeeds although media takes no files, so
  // the work files go beside the output.
  const CommandResult elsewhere = RunCommand(AsUnprivileged(
      exe + " -o " + Quote(out + "/x.PDF") + " " + Quote(media + "/blank.ORV")));
  EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
  EXPECT_EQ(elsewhere.err, "");
  testing::ExpectReadersAccept(out + "/x.PDF");
  EXPECT_EQ(fs::remove(out + "/x.PDF"), true);
  // After the PDF is removed, out must be empty, so no work file stayed there.
  EXPECT_TRUE(fs::is_empty(out));

  // Beside the design there is no place for the work files either.
  const CommandResult beside = RunCommand(AsUnprivileged(exe + " " + Quote(media + "/blank.ORV")));
  EXPECT_EQ(beside.exitCode, 1);
  // The message names the folder with its trailing slash, since no work file was ever created.
  EXPECT_EQ(beside.err,
            "laytint-plot: cannot create a work file in '" + media + "/': Permission denied\n");
  // Without write permission on media, its file could not be removed afterwards.
  fs::permissions(media, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(folder_.Names(), (Lines{"blank.ORV", "media", "out", "sample.ORV"}));
  // The refused run left nothing in media but the design itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(media), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace laytint
