// laytint-plot run as a program against what a save does not expect: names that lead out of
// the design's folder, outputs that are the design, designs that never end or hold numbers no
// reader takes, and other programs that plant symlinks, kill the run, interrupt it or cut the
// design short while it saves. Its PDFs are checked by real readers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/pdf_golden.h"

extern char** environ;

namespace laytint {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Plot;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Snapshot;
using testing::TakeSnapshot;
using testing::WriteBytes;

constexpr const char* kBlankDesign = "HEADER\r\n#DATA\r\n#RATS\r\n";
constexpr const char* kEarlierDrawing = "the drawing of an earlier run";

std::string Exe() { return Quote(LAYTINT_PLOT_EXE); }


std::string SampleDesign() { return ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV"); }

// A generated board of about `size` bytes (laytint-gen-design, built beside laytint-plot).
void GenerateDesign(const std::string& size, const std::string& path) {
  const CommandResult made = testing::GenerateBoard(size, path);
  ASSERT_EQ(made.exitCode, 0) << "laytint-gen-design (built beside laytint-plot): " << made.err;
}

Lines NamesIn(const std::string& folder) {
  Lines names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Lines NamesStartingWith(const std::string& folder, const std::string& prefix) {
  Lines names = NamesIn(folder);
  std::erase_if(names, [&](const std::string& name) { return !name.starts_with(prefix); });
  return names;
}

// What a run did that a refusal does not: a refusal exits 2 before any file is touched, with a
// message on stderr that holds each of `mentions`.
Lines RefusalDifferences(const CommandResult& run, const Lines& mentions, const Snapshot& before,
                         const Snapshot& after) {
  Lines differences;
  if (run.exitCode != 2) differences.push_back("exit code " + std::to_string(run.exitCode));
  for (const std::string& mention : mentions) {
    if (run.err.find(mention) == std::string::npos) {
      differences.push_back("stderr does not name " + mention + ": " + run.err);
    }
  }
  if (!run.out.empty()) differences.push_back("stdout: " + run.out);
  for (const auto& [name, content] : after) {
    const auto was = before.find(name);
    if (was == before.end()) {
      differences.push_back("made " + name);
    } else if (was->second != content) {
      differences.push_back("changed " + name);
    }
  }
  for (const auto& [name, content] : before) {
    if (!after.contains(name)) differences.push_back("removed " + name);
  }
  return differences;
}

// laytint-plot started in the background with stdin and stdout on /dev/null and stderr kept,
// for the tests that act on it while it runs.
class RunningPlot {
 public:
  explicit RunningPlot(Lines arguments) {
    arguments.insert(arguments.begin(), LAYTINT_PLOT_EXE);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The signals the tests send arrive as they would from a terminal: not blocked, not ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t interrupts;
    sigemptyset(&none);
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &interrupts);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(error, 0) << "cannot start " << argv[0];
    pid_ = error == 0 ? pid : 0;
  }
  ~RunningPlot() {
    if (pid_ > 0) Wait();
  }

  pid_t Pid() const { return pid_; }

  // Waits for the end: the raw wait status.
  int Wait() {
    int status = 0;
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

  std::string Err() const { return ReadBytes(errPath_); }

 private:
  ScratchDir capture_;
  std::string errPath_ = capture_.Path("err");
  pid_t pid_ = 0;
};

// Calls `act` on a thread of its own for every event of `events` (IN_CREATE, IN_MODIFY) on an
// entry of `folders` whose name begins with `prefix`, the moment it happens (inotify). Stops
// when destroyed; `act` runs no more after that.
class FolderWatch {
 public:
  using Act = std::function<void(const std::string& folder, const std::string& name)>;

  FolderWatch(const Lines& folders, std::string prefix, std::uint32_t events, Act act)
      : prefix_(std::move(prefix)), act_(std::move(act)) {
    inotify_ = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(inotify_, 0) << "inotify";
    EXPECT_EQ(::pipe2(stop_, O_CLOEXEC), 0);
    for (const std::string& folder : folders) {
      const int watch = ::inotify_add_watch(inotify_, folder.c_str(), events);
      EXPECT_GE(watch, 0) << folder;
      folders_[watch] = folder.ends_with('/') ? folder : folder + "/";
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~FolderWatch() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    ::close(inotify_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  void Run() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        const std::string name = event->name;
        if (name.starts_with(prefix_)) act_(folders_[event->wd], name);
      }
    }
  }

  std::string prefix_;
  Act act_;
  int inotify_ = -1;
  int stop_[2] = {-1, -1};
  std::map<int, std::string> folders_;
  std::thread thread_;
};

// The name of a case of a table: its `name` field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& tested) {
  return tested.param.name;
}

// --- Suffixes and outputs that would lead elsewhere: refused, nothing touched ---------------

struct RefusalCase {
  const char* name;
  const char* command;  // run in the test's folder; DESIGN is the design's path there
  // A case that is no refusal: the same check must report it.
  bool mismatch = false;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

// A suffix names the output beside the design; whatever leads out of the folder is refused,
// even where a folder "board_x" beside the design would make the path exist.
class SuffixRefusal : public ::testing::TestWithParam<RefusalCase> {
 protected:
  SuffixRefusal() {
    fs::create_directories(folder_.Path("deep/board_x"));
    fs::create_directories(folder_.Path("deep/board_a"));
    WriteBytes(Design(), kBlankDesign);
  }
  std::string Design() const { return folder_.Path("deep/board.ORV"); }

  ScratchDir folder_;
};

TEST_P(SuffixRefusal, ExitsTwoNamingTheOptionAndWritesNothing) {
  const Snapshot before = TakeSnapshot(folder_.Path(""));
  const CommandResult run =
      Plot(std::string("--suffix ") + GetParam().command + " " + Quote(Design()));
  const Lines differences =
      RefusalDifferences(run, {"--suffix"}, before, TakeSnapshot(folder_.Path("")));
  if (GetParam().mismatch) {
    EXPECT_FALSE(differences.empty()) << "an accepted suffix passed for a refusal";
  } else {
    EXPECT_EQ(differences, Lines{});
  }
}

// A NUL cannot come through argv; the core's refusal of it is tested with the core.
INSTANTIATE_TEST_SUITE_P(Suffixes, SuffixRefusal,
                         ::testing::Values(RefusalCase{"UpAndOut", "'x/../../other'"},
                                           RefusalCase{"IntoAFolderBesideTheDesign", "'a/b'"},
                                           RefusalCase{"Dot", "'.'"}, RefusalCase{"DotDot", "'..'"},
                                           RefusalCase{"PlainSuffixIsNoRefusal", "'x'", true}),
                         CaseName<RefusalCase>);

TEST(SuffixWithBackslash, IsAnOrdinaryCharacterOfTheName) {
  ScratchDir folder;
  WriteBytes(folder.Path("board.ORV"), kBlankDesign);
  const CommandResult run = Plot("--suffix 'a\\b' " + Quote(folder.Path("board.ORV")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Names(), (Lines{"board.ORV", "board_a\\b.PDF"}));
  testing::ExpectReadersAccept(folder.Path("board_a\\b.PDF"));
}

// The output may not be the design, however the two paths name it.
class OutputIsTheDesign : public ::testing::TestWithParam<RefusalCase> {
 protected:
  OutputIsTheDesign() {
    WriteBytes(folder_.Path("d.ORV"), SampleDesign());
    fs::copy_file(folder_.Path("d.ORV"), folder_.Path("copy.ORV"));
    fs::create_directory(folder_.Path("sub"));
    fs::create_symlink("d.ORV", folder_.Path("link.PDF"));
    fs::create_symlink(folder_.Path("d.ORV"), folder_.Path("link.ORV"));
    fs::create_hard_link(folder_.Path("d.ORV"), folder_.Path("hard.PDF"));
    fs::create_hard_link(folder_.Path("d.ORV"), folder_.Path("hard_TOP1.svg"));
    fs::create_hard_link(folder_.Path("d.ORV"), folder_.Path("third_SILK1A.svg"));
    fs::create_directory_symlink(".", folder_.Path("here"));
  }

  ScratchDir folder_;
};

TEST_P(OutputIsTheDesign, ExitsTwoBeforeAnythingIsWritten) {
  const Snapshot before = TakeSnapshot(folder_.Path(""));
  const CommandResult run =
      RunCommand("cd " + Quote(folder_.Path("")) + " && " + Exe() + " " + GetParam().command);
  const Lines differences =
      RefusalDifferences(run, {"is the design"}, before, TakeSnapshot(folder_.Path("")));
  if (GetParam().mismatch) {
    EXPECT_FALSE(differences.empty()) << "a save over another file passed for a refusal";
  } else {
    EXPECT_EQ(differences, Lines{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OutputIsTheDesign,
    ::testing::Values(RefusalCase{"SamePath", "-o d.ORV d.ORV"},
                      RefusalCase{"DotSlash", "-o ./d.ORV d.ORV"},
                      RefusalCase{"DoubleSlash", "-o .//d.ORV ./d.ORV"},
                      RefusalCase{"ThroughAFolderAndBack", "-o sub/../d.ORV d.ORV"},
                      RefusalCase{"AbsoluteAndRelative", "-o \"$PWD/d.ORV\" d.ORV"},
                      RefusalCase{"FolderThroughASymlink", "-o here/here/d.ORV d.ORV"},
                      RefusalCase{"SymlinkToTheDesign", "-o link.PDF d.ORV"},
                      RefusalCase{"DesignGivenThroughASymlink", "-o d.ORV link.ORV"},
                      RefusalCase{"HardLinkOfTheDesign", "-o hard.PDF d.ORV"},
                      RefusalCase{"PageFileOfPerLayerSvg",
                                  "--pages per-layer --layers TOP1 -o hard.svg d.ORV"},
                      // Its pages are TOP1, BOT1, SILK1A: no page is written before the third's
                      // name is refused.
                      RefusalCase{"ThirdPageFileOfPerLayerSvg",
                                  "--pages per-layer --layers TOP1,BOT1,SILK1A -o third.svg d.ORV"},
                      RefusalCase{"CopyOfTheDesignIsAnotherFile", "-o copy.ORV d.ORV", true}),
    CaseName<RefusalCase>);

// --- Names at the length limit ---------------------------------------------------------

struct NameLengthCase {
  std::size_t suffixBytes;
  bool fits;  // "b_" + suffix + ".PDF" within the 255 bytes of a file name
};

void PrintTo(const NameLengthCase& length, std::ostream* out) {
  *out << "a suffix of " << length.suffixBytes << " bytes";
}

class LongSuffix : public ::testing::TestWithParam<NameLengthCase> {};

// The save's own files have short names of their own: the output's name may take all 255
// bytes. One byte more fails naming the output, before any file is made.
TEST_P(LongSuffix, FinalNameUpTo255BytesIsWritten) {
  ScratchDir folder;
  WriteBytes(folder.Path("b.ORV"), kBlankDesign);
  const std::string name = "b_" + std::string(GetParam().suffixBytes, 's') + ".PDF";
  const CommandResult run = Plot("--suffix " + std::string(GetParam().suffixBytes, 's') + " " +
                                 Quote(folder.Path("b.ORV")));
  if (GetParam().fits) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Names(), (Lines{"b.ORV", name}));
    // The readers' own files beside it would not fit: they read a copy.
    ScratchDir readers;
    fs::copy_file(folder.Path(name), readers.Path("b.PDF"));
    testing::ExpectReadersAccept(readers.Path("b.PDF"));
  } else {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "laytint-plot: cannot create '" + folder.Path(name) + "': File name too long\n");
    EXPECT_EQ(folder.Names(), Lines{"b.ORV"});
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongSuffix,
                         ::testing::Values(NameLengthCase{240, true}, NameLengthCase{249, true},
                                           NameLengthCase{250, false}),
                         [](const ::testing::TestParamInfo<NameLengthCase>& length) {
                           return "Suffix" + std::to_string(length.param.suffixBytes);
                         });

// --- Designs that are no design files ------------------------------------------------------

struct LongLineCase {
  const char* name;
  std::function<std::string()> bytes;  // made when the case runs: they are big
  std::uint64_t line;                  // of the line too long, counted from the top of the file
};

void PrintTo(const LongLineCase& design, std::ostream* out) { *out << design.name; }

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr const char* kRecord = "LINE 16 0 0 0 200 2000 0 130000 100000 1070000 100000\r\n";

// "#DATA", `before` records, a line of `longBytes` bytes, records up to about `totalBytes`,
// "#RATS". Line numbers: "#DATA" is 1, the long line 2 + before.
std::string DesignWithLongLine(std::size_t before, std::size_t longBytes, std::size_t totalBytes) {
  std::string bytes = "#DATA\r\n";
  for (std::size_t i = 0; i < before; ++i) bytes += kRecord;
  bytes += std::string(longBytes, 'x') + "\r\n";
  while (bytes.size() < totalBytes) bytes += kRecord;
  return bytes + "#RATS\r\n";
}

// The scan reads a file of 4 MiB or more in two halves, one thread each; the line number in the
// message counts from the top of the file whichever half finds the line.
std::vector<LongLineCase> LongLineCases() {
  const std::size_t record = std::string_view(kRecord).size();
  return {
      {"OneLineOf40MiBWithoutLineEnd", [] { return std::string(40 * kMiB, 'x'); }, 1},
      // Starts at 4.5 MiB of 6 MiB: well inside the second half.
      {"InTheSecondHalf",
       [=] { return DesignWithLongLine(9 * kMiB / 2 / record, 3 * kMiB / 2, 6 * kMiB); },
       2 + 9 * kMiB / 2 / record},
      // From 2 MiB to 4 MiB of 6 MiB: the halves meet inside it.
      {"AcrossTheMiddle", [=] { return DesignWithLongLine(2 * kMiB / record, 2 * kMiB, 6 * kMiB); },
       2 + 2 * kMiB / record},
  };
}

class LongLine : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, InfoFailsNamingTheLine) {
  ScratchDir folder;
  const std::string design = folder.Path("long.ORV");
  WriteBytes(design, GetParam().bytes());
  const CommandResult run = Plot("--info " + Quote(design));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "laytint-plot: '" + design + "' line " + std::to_string(GetParam().line) +
                         ": longer than 1048576 bytes; no design record is near that long\n");
  EXPECT_EQ(folder.Names(), Lines{"long.ORV"});
}

INSTANTIATE_TEST_SUITE_P(Designs, LongLine, ::testing::ValuesIn(LongLineCases()),
                         CaseName<LongLineCase>);

// A device never ends, a FIFO would block the open, a folder is no design: each fails at
// once naming the path, with --info as with a plot. (A hang fails by the timeout instead of
// blocking, and a run that reads the device for ever by the memory limit.)
TEST(NoRegularFile, FailsAtOnceNamingThePath) {
  ScratchDir folder;
  const std::string fifo = folder.Path("fifo.ORV");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder.Path("folder.ORV"));
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {{"/dev/zero", "not a regular file"},
               {fifo, "not a regular file"},
               {folder.Path("folder.ORV"), "Is a directory"}};
  const Snapshot before = TakeSnapshot(folder.Path(""));
  for (const auto& design : cases) {
    for (const std::string& options :
         {std::string("--info"), "-o " + Quote(folder.Path("out.PDF"))}) {
      // A cap on memory makes an endless read fail instead of exhausting the machine; a
      // sanitized build reserves far more address space for its shadow, so it runs without.
#if defined(__SANITIZE_ADDRESS__)
      const std::string cap;
#else
      const std::string cap = "prlimit --as=2147483648 -- ";
#endif
      const CommandResult run = RunCommand(cap + "timeout -k 1 10 " + Exe() + " " + options +
                                           " " + Quote(design.path));
      EXPECT_EQ(run.exitCode, 1) << design.path << " " << options;
      EXPECT_EQ(run.err,
                "laytint-plot: cannot open '" + design.path + "': " + design.reason + "\n");
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(TakeSnapshot(folder.Path("")), before);
}

// Standard output that takes nothing: the run fails with a message instead of exit 0.
TEST(FullStandardOutput, FailsWithAMessage) {
  ScratchDir folder;
  WriteBytes(folder.Path("d.ORV"), SampleDesign());
  for (const std::string& arguments :
       {"--info " + Quote(folder.Path("d.ORV")), std::string("--help"), std::string("--version")}) {
    const CommandResult run = RunCommand(Exe() + " " + arguments + " >/dev/full");
    EXPECT_EQ(run.exitCode, 1) << arguments;
    EXPECT_EQ(run.err, "laytint-plot: cannot write standard output: No space left on device\n")
        << arguments;
  }
}

// --- Numbers that readers refuse ----------------------------------------------------------

// The sample board with `records` put right after its "#DATA" line (line 10).
std::string SampleWith(const Lines& records) {
  std::string design = SampleDesign();
  std::size_t at = design.find("#DATA\r\n");
  EXPECT_NE(at, std::string::npos);
  at += 7;
  for (const std::string& record : records) {
    design.insert(at, record + "\r\n");
    at += record.size() + 2;
  }
  return design;
}

constexpr const char* kFarVia =
    "VIA 2 0 0 3 100000000000000 230000 0 600 600 600 600 0 0 0 0 0 0 300 600 400 4352 500 900 "
    "0 0 0 80008000";
constexpr const char* kFarPad =
    "PAD 1 1 2 3 100000000000000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 1800 3000 "
    "500 13171 2100 3400 0 0 0 80008000";
constexpr const char* kWideLine = "LINE 1 0 0 2 80000000 1e26 0 115000 115000 1085000 115000";
constexpr const char* kHugeHole =
    "SSS 1 0 124 222e0 222e0 0 0 0 0 ffffffffffffffffffffffff 0 7d0 a410 0";

struct LeftOutCase {
  const char* name;
  Lines records;  // after line 10; an empty line changes nothing in the drawing
  int count;      // of records left out
  int firstLine;  // of those
};

void PrintTo(const LeftOutCase& design, std::ostream* out) { *out << design.name; }

class RecordsLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

// The drawing of a PDF: the lines of its content stream, less the stroke colour steps (a
// record left out may leave the colour step before it behind; it draws nothing).
Lines DrawingWithoutColourSteps(const std::string& pdf) {
  const std::size_t begin = pdf.find("stream\r\n") + 8;
  const std::size_t end = pdf.find("endstream\r\n", begin);
  Lines drawing;
  for (const std::string& line : testing::SplitCrLf(pdf.substr(begin, end - begin))) {
    if (!line.ends_with(" RG")) drawing.push_back(line);
  }
  return drawing;
}

// A record that would write a number beyond 32 bits is left out and counted: one warning, and
// the PDF draws what the board without it draws.
TEST_P(RecordsLeftOut, OneWarningAndThePdfOfTheBoardWithoutThem) {
  ScratchDir folder;
  const std::string options = "--layers TOP1,BOT1,OUTLB -o ";
  WriteBytes(folder.Path("plain.ORV"), SampleDesign());
  ASSERT_EQ(Plot(options + Quote(folder.Path("plain.PDF")) + " " + Quote(folder.Path("plain.ORV")))
                .exitCode,
            0);
  const std::string design = folder.Path("far.ORV");
  const std::string output = folder.Path("far.PDF");
  WriteBytes(design, SampleWith(GetParam().records));
  const CommandResult run = Plot(options + Quote(output) + " " + Quote(design));
  EXPECT_EQ(run.exitCode, 0);
  const int n = GetParam().count;
  EXPECT_EQ(run.err, "laytint-plot: " + output + ": " + std::to_string(n) +
                         (n == 1 ? " record" : " records") +
                         " left out: a number it would write lies beyond what PDF readers take "
                         "(the first at line " +
                         std::to_string(GetParam().firstLine) + " of '" + design + "')\n");
  testing::ExpectReadersAccept(output);
  EXPECT_TRUE(DrawingWithoutColourSteps(ReadBytes(output)) ==
              DrawingWithoutColourSteps(ReadBytes(folder.Path("plain.PDF"))))
      << "something else changed";
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordsLeftOut,
    ::testing::Values(LeftOutCase{"ViaFarOut", {kFarVia}, 1, 11},
                      LeftOutCase{"PadFarOut", {kFarPad}, 1, 11},
                      LeftOutCase{"LineWidth1e26", {kWideLine}, 1, 11},
                      LeftOutCase{"HoleDiameterOf24HexDigits", {kHugeHole}, 1, 11},
                      LeftOutCase{"SeveralRecords", {"", kHugeHole, kFarVia, kWideLine}, 3, 12}),
    CaseName<LeftOutCase>);

// A line that sets the page beyond 14400 pt fails before any file is made.
TEST(PageBeyondReaders, FailsBeforeAnyFileIsMade) {
  for (const char* x : {"1e12", "1e308"}) {
    ScratchDir folder;
    const std::string design = folder.Path("far.ORV");
    WriteBytes(design, SampleWith({"LINE 1 0 0 2 80000000 3000 0 115000 115000 " + std::string(x) +
                                   " 115000"}));
    const CommandResult run = Plot(Quote(design));
    EXPECT_EQ(run.exitCode, 1) << x;
    EXPECT_TRUE(run.err.starts_with("laytint-plot: '" + design + "' needs a page of ")) << run.err;
    EXPECT_TRUE(
        run.err.ends_with(" pt at scale 1; PDF readers take at most 14400 pt a side; "
                          "nothing written\n"))
        << run.err;
    EXPECT_EQ(folder.Names(), Lines{"far.ORV"});
  }
}

// --- Outputs that are links ---------------------------------------------------------------

// The PDF of the blank design with the default choices.
std::string BlankPdf(const ScratchDir& folder) {
  WriteBytes(folder.Path("blank.ORV"), kBlankDesign);
  EXPECT_EQ(Plot("-o " + Quote(folder.Path("blank.PDF")) + " " + Quote(folder.Path("blank.ORV")))
                .exitCode,
            0);
  return ReadBytes(folder.Path("blank.PDF"));
}

struct LinkCase {
  const char* name;
  // Makes the links in "links/" that the output path "links/out.PDF" follows to
  // "targets/real.PDF"; the absolute path of the test's folder is given, with its "/".
  std::function<void(const std::string& root)> link;
  bool targetExists = true;
};

void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.name; }

class SymlinkedOutput : public ::testing::TestWithParam<LinkCase> {};

// The link stays a link; the file it leads to takes the PDF by a rename in its own folder.
TEST_P(SymlinkedOutput, LinkStaysAndItsTargetTakesThePdf) {
  ScratchDir folder;
  const std::string expected = BlankPdf(folder);
  fs::create_directory(folder.Path("links"));
  fs::create_directory(folder.Path("targets"));
  if (GetParam().targetExists) WriteBytes(folder.Path("targets/real.PDF"), kEarlierDrawing);
  GetParam().link(folder.Folder());
  const Snapshot linksBefore = TakeSnapshot(folder.Path("links"));

  const CommandResult run =
      Plot("-o " + Quote(folder.Path("links/out.PDF")) + " " + Quote(folder.Path("blank.ORV")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TakeSnapshot(folder.Path("links")), linksBefore);
  EXPECT_EQ(NamesIn(folder.Path("targets")), Lines{"real.PDF"});
  EXPECT_FALSE(fs::is_symlink(folder.Path("targets/real.PDF")));
  EXPECT_TRUE(ReadBytes(folder.Path("targets/real.PDF")) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SymlinkedOutput,
    ::testing::Values(LinkCase{"Absolute",
                               [](const std::string& root) {
                                 fs::create_symlink(root + "targets/real.PDF",
                                                    root + "links/out.PDF");
                               }},
                      LinkCase{"Relative",
                               [](const std::string& root) {
                                 fs::create_symlink("../targets/real.PDF", root + "links/out.PDF");
                               }},
                      LinkCase{"ToAFileNotThereYet",
                               [](const std::string& root) {
                                 fs::create_symlink("../targets/real.PDF", root + "links/out.PDF");
                               },
                               false},
                      LinkCase{"ChainOfTwo",
                               [](const std::string& root) {
                                 fs::create_symlink("../targets/real.PDF", root + "links/next.PDF");
                                 fs::create_symlink("next.PDF", root + "links/out.PDF");
                               }}),
    CaseName<LinkCase>);

// The replaced output's permissions stay: a private output stays private.
TEST(ReplacedOutput, KeepsItsPermissions) {
  ScratchDir folder;
  const std::string expected = BlankPdf(folder);
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    const std::string output = folder.Path("out.PDF");
    WriteBytes(output, kEarlierDrawing);
    fs::permissions(output, mode);
    const CommandResult run = Plot("-o " + Quote(output) + " " + Quote(folder.Path("blank.ORV")));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fs::status(output).permissions(), mode);
    EXPECT_TRUE(ReadBytes(output) == expected);
    fs::remove(output);
  }
}

// How it is: the output is replaced by a new file, so another hard link to the old one keeps
// the old bytes.
TEST(ReplacedOutput, HardLinkKeepsTheOldBytes) {
  ScratchDir folder;
  const std::string expected = BlankPdf(folder);
  WriteBytes(folder.Path("out.PDF"), kEarlierDrawing);
  fs::create_hard_link(folder.Path("out.PDF"), folder.Path("other.PDF"));
  const CommandResult run =
      Plot("-o " + Quote(folder.Path("out.PDF")) + " " + Quote(folder.Path("blank.ORV")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadBytes(folder.Path("out.PDF")) == expected);
  EXPECT_EQ(fs::hard_link_count(folder.Path("out.PDF")), 1u);
  EXPECT_EQ(ReadBytes(folder.Path("other.PDF")), kEarlierDrawing);
}

// --- Links that other users planted in shared folders -------------------------------------

// A user of this machine besides the one running the tests, made the first time it is asked
// for (useradd). Tests beside this one may ask at the same moment: they take turns (flock), as
// two useradds at once would find /etc/passwd locked.
struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
};

OtherUser EnsureUser(const std::string& name) {
  RunCommand("flock /tmp/laytint-test-users.lock sh -c " +
             Quote("id -u " + name + " || useradd --system --user-group --no-create-home " +
                   "--shell /usr/sbin/nologin " + name));
  const passwd* entry = ::getpwnam(name.c_str());
  EXPECT_NE(entry, nullptr) << "cannot make the user " << name;
  return entry == nullptr ? OtherUser{} : OtherUser{entry->pw_uid, entry->pw_gid};
}

// `command` (shell words) run as `user`, in no group but its own.
std::string As(const OtherUser& user, const std::string& command) {
  return "setpriv --reuid=" + std::to_string(user.uid) + " --regid=" + std::to_string(user.gid) +
         " --clear-groups " + command;
}

// A scratch folder that every user may pass through (0755, right under /tmp, which is 1777):
// the test's own scratch folder may lie under one that others cannot enter.
class OpenScratch {
 public:
  OpenScratch() {
    char pattern[] = "/tmp/laytint-shared-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    path_ = pattern;
    fs::permissions(path_, fs::perms(0755));
  }
  ~OpenScratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  OpenScratch(const OpenScratch&) = delete;
  OpenScratch& operator=(const OpenScratch&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

enum class Who { Saver, Other, Third };

struct ForeignLinkCase {
  const char* name;
  fs::perms folderMode;  // of "shared/", where the link lies
  Who folderOwner;
  bool folderOfOthersGroup;  // "shared/" belongs to the other user's group
  Who planter;               // makes the link that the save must not follow
  Who allowed;               // whose link in its place the save follows
  // The output is a link of the saver's own, in a private folder, to the link in "shared/".
  bool linkOfAChain = false;
};

void PrintTo(const ForeignLinkCase& link, std::ostream* out) { *out << link.name; }

class ForeignLink : public ::testing::TestWithParam<ForeignLinkCase> {};

// A link in a folder that others may write to is followed as the kernel's protected-symlinks
// rule would follow it, whatever the machine sets that rule to: only a link of the user saving
// or of the folder's owner. The saver here is root (whom no permission stops), the planter
// another user, and the link leads to a file of root's own: the save is refused and the file
// keeps its bytes; a link in the same place by someone the rule trusts is followed.
TEST_P(ForeignLink, IsRefusedAndTheFileItLeadsToKeepsItsBytes) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as two other users needs root (CI runs as root)";
  const ForeignLinkCase& link = GetParam();
  const std::map<Who, OtherUser> users = {{Who::Saver, OtherUser{0, 0}},
                                          {Who::Other, EnsureUser("laytint-other")},
                                          {Who::Third, EnsureUser("laytint-third")}};
  ScratchDir pdf;
  const std::string expected = BlankPdf(pdf);

  const OpenScratch root;
  WriteBytes(root.Path("blank.ORV"), kBlankDesign);
  WriteBytes(root.Path("victim.txt"), "the victim's own bytes\n");
  fs::create_directory(root.Path("targets"));
  fs::create_directory(root.Path("shared"));
  const OtherUser& folderOwner = users.at(link.folderOwner);
  ASSERT_EQ(::chown(root.Path("shared").c_str(), folderOwner.uid,
                    link.folderOfOthersGroup ? users.at(Who::Other).gid : folderOwner.gid),
            0);
  fs::permissions(root.Path("shared"), link.folderMode);
  const std::string shared = root.Path("shared/out.PDF");
  const std::string output = link.linkOfAChain ? root.Path("own.PDF") : shared;
  if (link.linkOfAChain) fs::create_symlink("shared/out.PDF", output);
  const std::string save = "-q -o " + Quote(output) + " " + Quote(root.Path("blank.ORV"));

  const CommandResult planted = RunCommand(
      As(users.at(link.planter), "ln -s " + Quote(root.Path("victim.txt")) + " " + Quote(shared)));
  ASSERT_EQ(planted.exitCode, 0) << planted.err;
  const Snapshot before = TakeSnapshot(root.Path(""));
  const CommandResult run = Plot(save);
  EXPECT_EQ(
      RefusalDifferences(run,
                         {"'" + shared + "'", "a symlink of another user (uid " +
                                                  std::to_string(users.at(link.planter).uid) + ")"},
                         before, TakeSnapshot(root.Path(""))),
      Lines{});

  fs::remove(shared);
  const CommandResult trusted =
      RunCommand(As(users.at(link.allowed),
                    "ln -s " + Quote(root.Path("targets/real.PDF")) + " " + Quote(shared)));
  ASSERT_EQ(trusted.exitCode, 0) << trusted.err;
  const CommandResult followed = Plot(save);
  EXPECT_EQ(followed.exitCode, 0) << followed.err;
  EXPECT_EQ(followed.err, "");
  EXPECT_TRUE(fs::is_symlink(shared));
  EXPECT_TRUE(ReadBytes(root.Path("targets/real.PDF")) == expected);
  EXPECT_EQ(ReadBytes(root.Path("victim.txt")), "the victim's own bytes\n");
}

constexpr fs::perms kSticky = fs::perms::sticky_bit;

INSTANTIATE_TEST_SUITE_P(
    Folders, ForeignLink,
    ::testing::Values(ForeignLinkCase{"StickyWorldWritable", kSticky | fs::perms(0777), Who::Saver,
                                      false, Who::Other, Who::Saver},
                      ForeignLinkCase{"WorldWritable", fs::perms(0777), Who::Saver, false,
                                      Who::Other, Who::Saver},
                      ForeignLinkCase{"GroupWritable", fs::perms(0775), Who::Saver, true,
                                      Who::Other, Who::Saver},
                      // The folder's owner is trusted there, a third user is not.
                      ForeignLinkCase{"OtherUsersStickyFolder", kSticky | fs::perms(0777),
                                      Who::Other, false, Who::Third, Who::Other},
                      ForeignLinkCase{"SecondLinkOfAChain", kSticky | fs::perms(0777), Who::Saver,
                                      false, Who::Other, Who::Saver, true}),
    CaseName<ForeignLinkCase>);

// --- Outputs that are no regular files ----------------------------------------------------

struct SpecialOutputCase {
  const char* name;
  std::function<void(const std::string& path)> make;  // makes what stands at the output's name
};

void PrintTo(const SpecialOutputCase& output, std::ostream* out) { *out << output.name; }

class SpecialOutput : public ::testing::TestWithParam<SpecialOutputCase> {};

// A rename would put the PDF in the place of a FIFO, a device or a folder (as root, of
// /dev/null itself): each is refused and left as it was.
TEST_P(SpecialOutput, IsRefusedAndLeftAsItWas) {
  ScratchDir folder;
  WriteBytes(folder.Path("blank.ORV"), kBlankDesign);
  const std::string output = folder.Path("out.PDF");
  GetParam().make(output);
  if (IsSkipped() || HasFatalFailure()) return;
  struct stat made {};
  ASSERT_EQ(::lstat(output.c_str(), &made), 0);
  const Snapshot before = TakeSnapshot(folder.Path(""));
  const CommandResult run = Plot("-q -o " + Quote(output) + " " + Quote(folder.Path("blank.ORV")));
  EXPECT_EQ(RefusalDifferences(run, {"'" + output + "'", "not a regular file"}, before,
                               TakeSnapshot(folder.Path(""))),
            Lines{});
  struct stat after {};
  ASSERT_EQ(::lstat(output.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, made.st_ino);
  EXPECT_EQ(after.st_mode, made.st_mode);
  EXPECT_EQ(after.st_rdev, made.st_rdev);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialOutput,
    ::testing::Values(
        SpecialOutputCase{
            "Fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        // A null device of the test's own (mknod needs root, as CI runs).
        SpecialOutputCase{"CharacterDevice",
                          [](const std::string& path) {
                            if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
                            ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
                          }},
        SpecialOutputCase{"Folder", [](const std::string& path) { fs::create_directory(path); }},
        SpecialOutputCase{"LinkToAFifo",
                          [](const std::string& path) {
                            ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0644), 0);
                            fs::create_symlink(fs::path(path + ".fifo").filename(), path);
                          }}),
    CaseName<SpecialOutputCase>);

// --- Other programs at work while a save runs --------------------------------------------

// Another program of the same user that swaps every file a save makes for a symlink to a
// victim file, the moment the file appears: the symlink is made under a name of its own and
// exchanged with the new file in one rename, which fails once the save has removed its file,
// so every symlink planted took the place of a live file of the save. (Where the file system
// cannot exchange, a plain rename over it.)
class SymlinkPlanter {
 public:
  explicit SymlinkPlanter(std::string victim) : victim_(std::move(victim)) {}

  void Plant(const std::string& folder, const std::string& name) {
    const std::string own = folder + "planted-" + std::to_string(tries_++);
    const std::string path = folder + name;
    if (::symlink(victim_.c_str(), own.c_str()) != 0) return;
    if (::renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0 ||
        (errno == EINVAL && ::rename(own.c_str(), path.c_str()) == 0)) {
      planted_.push_back(path);
    }
    ::unlink(own.c_str());  // the save's file after an exchange, or the symlink not planted
  }

  const Lines& Planted() const { return planted_; }

 private:
  std::string victim_;
  Lines planted_;
  int tries_ = 0;
};

TEST(PlantedSymlinks, NothingIsWrittenThroughThemAndNoneIsLeft) {
  ScratchDir folder;
  for (const char* sub : {"board", "out"}) fs::create_directory(folder.Path(sub));
  const std::string design = folder.Path("board/sample.ORV");
  WriteBytes(design, SampleDesign());
  const std::string victim = folder.Path("victim.txt");
  WriteBytes(victim, "the victim's own bytes\n");
  const std::string options = "-q --layers TOP1,BOT1,SILK1A,OUTLB -o ";
  ASSERT_EQ(Plot(options + Quote(folder.Path("plain.PDF")) + " " + Quote(design)).exitCode, 0);
  testing::ExpectReadersAccept(folder.Path("plain.PDF"));
  const std::string output = folder.Path("out/sample.PDF");
  WriteBytes(output, kEarlierDrawing);

  // The race is the attacker's to lose: a save on a loaded machine may finish its work file
  // before the planter sees it. Saves are repeated until a work file was attacked; each one
  // must hold the line.
  bool attacked = false;
  for (int attempt = 0; attempt < 20 && !attacked; ++attempt) {
    const std::string before = ReadBytes(output);
    SymlinkPlanter planter(victim);
    CommandResult run;
    {
      const FolderWatch watch(
          {folder.Path("board"), folder.Path("out")}, "WORKPDFABC_", IN_CREATE,
          [&](const std::string& where, const std::string& name) { planter.Plant(where, name); });
      run = Plot(options + Quote(output) + " " + Quote(design));
    }

    EXPECT_EQ(ReadBytes(victim), "the victim's own bytes\n");
    attacked = std::any_of(planter.Planted().begin(), planter.Planted().end(),
                           [&](const std::string& path) {
                             return path.starts_with(folder.Path("board/WORKPDFABC_A-"));
                           });
    if (run.exitCode == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_FALSE(fs::is_symlink(output));
      EXPECT_TRUE(ReadBytes(output) == ReadBytes(folder.Path("plain.PDF")));
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, "laytint-plot: cannot write '" + output +
                             "': its temporary file was replaced by another program; nothing "
                             "written\n");
      EXPECT_TRUE(ReadBytes(output) == before);
    }
    for (const std::string& path : planter.Planted()) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "left behind: " << path;
    }
    EXPECT_EQ(NamesIn(folder.Path("board")), Lines{"sample.ORV"});
    EXPECT_EQ(NamesIn(folder.Path("out")), Lines{"sample.PDF"});
  }
  EXPECT_TRUE(attacked) << "no work file was attacked in 20 saves";
}

// Saves of one output at the same time, of two different plots, in rounds: every save
// succeeds (none takes another's rename for a swap of its temporary file), and the output is
// one whole document of the two, that of the last rename.
TEST(ConcurrentSaves, AllSucceedAndTheOutputIsOneWholeDocument) {
  ScratchDir folder;
  WriteBytes(folder.Path("blank.ORV"), kBlankDesign);
  WriteBytes(folder.Path("sample.ORV"), SampleDesign());
  const std::string plots[2] = {"-q blank.ORV", "-q --layers TOP1,BOT1,OUTLB sample.ORV"};
  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    const std::string name = "plot" + std::to_string(i) + ".PDF";
    ASSERT_EQ(
        RunCommand("cd " + Quote(folder.Path("")) + " && " + Exe() + " -o " + name + " " + plots[i])
            .exitCode,
        0);
    expected[i] = ReadBytes(folder.Path(name));
  }
  ASSERT_FALSE(expected[0] == expected[1]);

  // Eight saves at a time, each alternating the two plots for 25 rounds.
  std::string script = "cd " + Quote(folder.Path("")) + " && for p in 1 2 3 4 5 6 7 8; do (";
  script += "for r in $(seq 1 25); do if [ $(((p + r) % 2)) = 0 ]; then ";
  script += Exe() + " -o out.PDF " + plots[0] + "; else " + Exe() + " -o out.PDF " + plots[1];
  script += "; fi || echo \"save $p.$r failed\"; done) & done; wait";
  const CommandResult run = RunCommand(script);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const std::string output = ReadBytes(folder.Path("out.PDF"));
  EXPECT_TRUE(output == expected[0] || output == expected[1]);
  testing::ExpectReadersAccept(folder.Path("out.PDF"));
  EXPECT_EQ(folder.Names(),
            (Lines{"blank.ORV", "out.PDF", "plot0.PDF", "plot1.PDF", "sample.ORV"}));
}

// Work files of a save killed with SIGKILL stay behind; the next save in the folder removes
// them once they are a second old. Dead files never block a save, nor do names of the same
// stem that are not this program's.
TEST(KilledSave, NextSaveRemovesItsWorkFiles) {
  ScratchDir folder;
  const std::string big = folder.Path("big.ORV");
  ASSERT_NO_FATAL_FAILURE(GenerateDesign("20M", big));
  const std::string small = folder.Path("small.ORV");
  WriteBytes(small, kBlankDesign);
  const auto age = [&](const std::string& name) {
    fs::last_write_time(folder.Path(name),
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));
  };

  std::atomic<pid_t> pid = 0;
  std::atomic<bool> killed = false;
  int status = 0;
  {
    const FolderWatch watch({folder.Path("")}, "WORKPDFABC_A-", IN_CREATE,
                            [&](const std::string&, const std::string&) {
                              if (pid > 0 && !killed.exchange(true)) ::kill(pid, SIGKILL);
                            });
    RunningPlot plot({"-q", big});
    pid = plot.Pid();
    status = plot.Wait();
  }
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
  const Lines dead = NamesStartingWith(folder.Path(""), "WORKPDFABC_");
  ASSERT_FALSE(dead.empty());
  for (const std::string& name : dead) age(name);

  CommandResult run = Plot(Quote(small));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folder.Names(), (Lines{"big.ORV", "small.ORV", "small_FILE.PDF"}));

  // Sixty dead saves, each with a segment file, and sixty files of an older naming.
  Lines others;
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "WORKPDFABC_A-dead%02d", i);
    for (const std::string& file : {std::string(name), std::string(name) + "_1"}) {
      WriteBytes(folder.Path(file), "left by a killed save");
      age(file);
    }
    others.push_back("WORKPDFABC_A" + std::to_string(i + 1));
    WriteBytes(folder.Path(others.back()), "not this program's");
    age(others.back());
  }
  run = Plot(Quote(small));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::sort(others.begin(), others.end());
  EXPECT_EQ(NamesStartingWith(folder.Path(""), "WORKPDFABC_"), others);
}

// A big save whose final copy is long enough to be interrupted while the output's temporary
// file exists: the outline of four layers of a generated board.
class InterruptedSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    design_ = new ScratchDir;
    GenerateDesign("10M", design_->Path("big.ORV"));
  }
  static void TearDownTestSuite() {
    delete design_;
    design_ = nullptr;
  }

  static ScratchDir* design_;
};

ScratchDir* InterruptedSave::design_ = nullptr;

// SIGINT or SIGTERM while the output's temporary file is written: exit 1, nothing written,
// nothing left, the earlier output as it was. During the last of several designs too, where no
// later design would notice it.
TEST_F(InterruptedSave, DuringTheFinalCopyNothingIsWritten) {
  const struct {
    int signal;
    bool afterAnotherDesign;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGINT, true}};
  for (const auto& interrupt : cases) {
    SCOPED_TRACE(std::string(strsignal(interrupt.signal)) +
                 (interrupt.afterAnotherDesign ? " after another design" : ""));
    ScratchDir first;
    ScratchDir folder;
    const std::string big = folder.Path("big.ORV");
    fs::copy_file(design_->Path("big.ORV"), big);
    WriteBytes(folder.Path("big_FILE.PDF"), kEarlierDrawing);
    WriteBytes(first.Path("small.ORV"), kBlankDesign);
    Lines arguments = {"-q", "--outline", "--layers", "TOP1,BOT1,SILK1A,OUTLB"};
    if (interrupt.afterAnotherDesign) arguments.push_back(first.Path("small.ORV"));
    arguments.push_back(big);

    std::atomic<pid_t> pid = 0;
    std::atomic<bool> sent = false;
    int status = 0;
    std::string err;
    {
      const FolderWatch watch({folder.Path("")}, "WORKPDFABC_P-", IN_CREATE,
                              [&](const std::string&, const std::string&) {
                                if (pid > 0 && !sent.exchange(true)) ::kill(pid, interrupt.signal);
                              });
      RunningPlot plot(arguments);
      pid = plot.Pid();
      status = plot.Wait();
      err = plot.Err();
    }
    ASSERT_TRUE(sent) << "no temporary file of the output appeared";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping the save";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err, "laytint-plot: interrupted: nothing written\n");
    EXPECT_EQ(folder.Names(), (Lines{"big.ORV", "big_FILE.PDF"}));
    EXPECT_EQ(ReadBytes(folder.Path("big_FILE.PDF")), kEarlierDrawing);
    if (interrupt.afterAnotherDesign) {
      EXPECT_EQ(first.Names(), (Lines{"small.ORV", "small_FILE.PDF"}));
    }
  }
}

// SIGINT as the second of three SVG files of their own is begun: the first, complete, has not
// taken its name, and none does. Exit 1, nothing written, nothing left.
TEST_F(InterruptedSave, BetweenTheFilesOfSvgPagesNoPageIsWritten) {
  ScratchDir folder;
  const std::string big = folder.Path("big.ORV");
  fs::copy_file(design_->Path("big.ORV"), big);
  std::atomic<pid_t> pid = 0;
  std::atomic<int> begun = 0;
  std::atomic<bool> sent = false;
  int status = 0;
  std::string err;
  {
    const FolderWatch watch({folder.Path("")}, "WORKPDFABC_P-", IN_CREATE,
                            [&](const std::string&, const std::string&) {
                              if (++begun == 2 && pid > 0 && !sent.exchange(true)) {
                                ::kill(pid, SIGINT);
                              }
                            });
    RunningPlot plot(
        {"-q", "--format", "svg", "--pages", "per-layer", "--layers", "TOP1,BOT1,SILK1A", big});
    pid = plot.Pid();
    status = plot.Wait();
    err = plot.Err();
  }
  ASSERT_TRUE(sent) << "the second page's file was never begun";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping the save";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "laytint-plot: interrupted: nothing written\n");
  EXPECT_EQ(folder.Names(), Lines{"big.ORV"});
}

// The files of SVG pages take their names one after another once all are complete; what comes
// between two renames fails the save with a message that says which took their names. Here a
// FIFO is put at the second page's name while the last two pages are drawn: the first page is
// written, the FIFO is left as it is, the later pages are not written, and no work file stays.
TEST(SvgPagesTakingTheirNames, FailureBetweenTwoRenamesNamesWhatWasWritten) {
  ScratchDir folder;
  const std::string design = folder.Path("big.ORV");
  ASSERT_NO_FATAL_FAILURE(GenerateDesign("10M", design));
  const std::string page = folder.Path("big_FILE_");
  std::atomic<int> begun = 0;
  std::atomic<bool> made = false;
  CommandResult run;
  {
    const FolderWatch watch({folder.Path("")}, "WORKPDFABC_P-", IN_CREATE,
                            [&](const std::string&, const std::string&) {
                              if (++begun == 3)
                                made = ::mkfifo((page + "BOT1.svg").c_str(), 0644) == 0;
                            });
    run =
        Plot("-q --format svg --pages per-layer --layers TOP1,BOT1,SILK1A,SILK1B " + Quote(design));
  }
  ASSERT_TRUE(made) << "no FIFO was made as the third page was begun";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "laytint-plot: the output '" + page +
                "BOT1.svg' is a FIFO, not a regular file: it is left as it is; written: '" + page +
                "TOP1.svg'; not written: '" + page + "BOT1.svg', '" + page + "SILK1A.svg', '" +
                page + "SILK1B.svg'\n");
  EXPECT_EQ(folder.Names(), (Lines{"big.ORV", "big_FILE_BOT1.svg", "big_FILE_TOP1.svg"}));
  EXPECT_TRUE(fs::is_fifo(page + "BOT1.svg"));
  const CommandResult lint = RunCommand("xmllint --noout " + Quote(page + "TOP1.svg"));
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
}

// The design cut to half its size while the save reads it: the drawing would be of no one
// version of it. The earlier output stays, nothing is left.
TEST(DesignCutShort, WhileTheSaveReadsItNothingIsWritten) {
  ScratchDir folder;
  const std::string design = folder.Path("big.ORV");
  ASSERT_NO_FATAL_FAILURE(GenerateDesign("20M", design));
  const std::uintmax_t size = fs::file_size(design);
  WriteBytes(folder.Path("big_FILE.PDF"), kEarlierDrawing);

  std::atomic<bool> cut = false;
  CommandResult run;
  {
    // A segment file ("WORKPDFABC_A-xxxxxx_1", ...) is written to only once the save reads
    // the design.
    const std::string stem = "WORKPDFABC_A-";
    const FolderWatch watch({folder.Path("")}, stem, IN_MODIFY,
                            [&](const std::string&, const std::string& name) {
                              const bool segment = name.find('_', stem.size()) != std::string::npos;
                              if (segment && !cut.exchange(true)) {
                                std::error_code error;  // a cut that fails shows in the outcome
                                fs::resize_file(design, size / 2, error);
                              }
                            });
    run = Plot("-q --outline --layers TOP1,BOT1,SILK1A,OUTLB " + Quote(design));
  }
  ASSERT_TRUE(cut) << "the save wrote no segment file";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "laytint-plot: '" + design + "' changed while it was read (its size was " +
                         std::to_string(size) + " bytes); nothing written\n");
  EXPECT_EQ(folder.Names(), (Lines{"big.ORV", "big_FILE.PDF"}));
  EXPECT_EQ(ReadBytes(folder.Path("big_FILE.PDF")), kEarlierDrawing);
}

// A file-size limit (ulimit -f) below what a save writes: the write fails as on a full disk,
// and the program says so and leaves no work file, in the design's folder or in $TMPDIR,
// instead of being ended by SIGXFSZ where it stands. The limit is in blocks of 512 bytes (or
// 1024, as a shell counts them); a row with a limit above the output is written whole.
struct SizeLimitCase {
  std::string name;
  // PLOT, DIFF, DESIGN, OTHER, FOLDER (the designs') and ELSEWHERE (another folder) stand for
  // their paths.
  std::string command;
  int limitBlocks;
  bool written;
};

class FileSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {
 protected:
  static void SetUpTestSuite() {
    designs_ = new ScratchDir;
    GenerateDesign("2M", designs_->Path("board.ORV"));
    // The revision: every 50th track gone, which the comparison draws on its pages.
    std::string other = ReadBytes(designs_->Path("board.ORV"));
    int tracks = 0;
    for (std::size_t at = other.find("\r\nLINE "); at != std::string::npos;
         at = other.find("\r\nLINE ", at + 2)) {
      if (++tracks % 50 == 0) other.erase(at + 2, other.find("\r\n", at + 2) - at);
    }
    WriteBytes(designs_->Path("other.ORV"), other);
  }
  static void TearDownTestSuite() {
    delete designs_;
    designs_ = nullptr;
  }
  static ScratchDir* designs_;
};

ScratchDir* FileSizeLimit::designs_ = nullptr;

void PrintTo(const SizeLimitCase& row, std::ostream* out) { *out << row.name; }

TEST_P(FileSizeLimit, FailsAsOnAFullDiskAndLeavesNoWorkFile) {
  const SizeLimitCase& row = GetParam();
  ScratchDir folder;
  ScratchDir temporary;
  ScratchDir elsewhere;
  fs::copy_file(designs_->Path("board.ORV"), folder.Path("board.ORV"));
  fs::copy_file(designs_->Path("other.ORV"), folder.Path("other.ORV"));
  std::string command = row.command;
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"PLOT", Exe()},
                                    {"DIFF", Quote(LAYTINT_DIFF_EXE)},
                                    {"DESIGN", Quote(folder.Path("board.ORV"))},
                                    {"OTHER", Quote(folder.Path("other.ORV"))},
                                    {"FOLDER", folder.Path("")},
                                    {"ELSEWHERE", elsewhere.Path("")}}) {
    for (std::size_t at = command.find(name); at != std::string::npos; at = command.find(name)) {
      command.replace(at, name.size(), value);
    }
  }
  const CommandResult run =
      RunCommand("ulimit -f " + std::to_string(row.limitBlocks) +
                 " && TMPDIR=" + Quote(temporary.Path()) + " exec " + command);
  Lines names = folder.Names();
  std::erase(names, "board.ORV");
  std::erase(names, "other.ORV");
  // laytint-diff's exit status: 1 for a comparison written with changes, 2 for trouble.
  const bool comparison = row.command.starts_with("DIFF");
  if (row.written) {
    EXPECT_EQ(run.exitCode, comparison ? 1 : 0) << run.err;
    EXPECT_EQ(names.size(), 1u) << "the output alone";
  } else {
    EXPECT_EQ(run.exitCode, comparison ? 2 : 1) << "not ended by SIGXFSZ (153): " << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(names, Lines{});
  }
  EXPECT_EQ(temporary.Names(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FileSizeLimit,
    ::testing::Values(
        SizeLimitCase{"Pdf", "PLOT -q --layers TOP1,BOT1 DESIGN", 64, false},
        SizeLimitCase{"PdfPerLayerCompressed",
                      "PLOT -q --compress --pages per-layer --layers TOP1,BOT1 DESIGN", 64, false},
        SizeLimitCase{"SvgPages",
                      "PLOT -q --format svg --pages per-layer --layers TOP1,BOT1 DESIGN", 64,
                      false},
        SizeLimitCase{"Html", "PLOT -q --format html --layers TOP1,BOT1 DESIGN", 64, false},
        SizeLimitCase{"ToStandardOutput",
                      "PLOT -q --layers TOP1,BOT1 -o - DESIGN >ELSEWHERE/piped.PDF", 64, false},
        SizeLimitCase{"Comparison", "DIFF -q -o FOLDER/changes.pdf DESIGN OTHER", 64, false},
        // Mismatch row: a limit above every file of the save lets it write its output.
        SizeLimitCase{"LimitAboveTheOutput", "PLOT -q --layers TOP1,BOT1 DESIGN", 1 << 20, true}),
    [](const auto& tested) { return tested.param.name; });

// Another program holds the folder's turn at the rename (its flock) for longer than any save
// takes: a save waits for it as long as it is held, however long (it never goes on without
// it), takes its name once it is let go, and an interrupt ends the wait with nothing written.
// The hold lasts longer than the five seconds a save once waited at most; a row without the
// hold shows the save done by then. The rows' saves run at once, each in a folder of its own,
// so that the suite waits out one hold, not three.
TEST(FolderTurnHeld, TheSaveWaitsAsLongAsItIsHeldAndAnInterruptEndsTheWait) {
  constexpr auto kHeld = std::chrono::seconds(7);
  // The folder's turn as the other program holds it; let go at the latest when the row ends,
  // before its save is waited for.
  struct Turn {
    int fd = -1;
    ~Turn() {
      if (fd >= 0) ::close(fd);
    }
    void LetGo() {
      ::close(fd);
      fd = -1;
    }
  };
  struct Row {
    const char* name;
    bool held;
    int signal;  // 0: the turn is let go instead
    ScratchDir folder{};
    std::unique_ptr<RunningPlot> plot{};
    Turn turn{};
    std::atomic<bool> begun = false;
  };
  Row rows[] = {{"LetGo", true, 0}, {"Interrupted", true, SIGINT}, {"NeverHeld", false, 0}};
  const auto folderOf = [](const Row& row) {
    const std::string path = row.folder.Path("");
    return path.ends_with('/') ? path : path + "/";
  };
  Lines folders;
  for (const Row& row : rows) folders.push_back(folderOf(row));
  const FolderWatch watch(folders, "WORKPDFABC_P-", IN_CREATE,
                          [&](const std::string& folder, const std::string&) {
                            for (Row& row : rows) {
                              if (folderOf(row) == folder) row.begun = true;
                            }
                          });
  for (Row& row : rows) {
    WriteBytes(row.folder.Path("sample.ORV"), SampleDesign());
    row.turn.fd = ::open(row.folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(row.turn.fd, 0);
    if (row.held) {
      ASSERT_EQ(::flock(row.turn.fd, LOCK_EX), 0);
    }
    row.plot = std::make_unique<RunningPlot>(
        Lines{"-q", "-o", row.folder.Path("out.PDF"), row.folder.Path("sample.ORV")});
  }
  const auto allBegun = [&] {
    return std::all_of(std::begin(rows), std::end(rows),
                       [](const Row& row) { return row.begun.load(); });
  };
  for (int i = 0; i < 6000 && !allBegun(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(kHeld);
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.begun) << "the output's temporary file was never made";
    int early = 0;
    const bool running = ::waitpid(row.plot->Pid(), &early, WNOHANG) == 0;
    EXPECT_EQ(running, row.held) << "still saving after the hold";
    EXPECT_EQ(fs::exists(row.folder.Path("out.PDF")), !row.held) << "written after the hold";
    // The interrupted save ends while the turn is still held.
    if (row.signal != 0) ::kill(row.plot->Pid(), row.signal);
    if (row.signal == 0) row.turn.LetGo();
    const int status = running ? row.plot->Wait() : early;
    if (row.turn.fd >= 0) row.turn.LetGo();
    const std::string err = row.plot->Err();
    ASSERT_TRUE(WIFEXITED(status));
    if (row.signal != 0) {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(err, "laytint-plot: interrupted: nothing written\n");
      EXPECT_EQ(row.folder.Names(), Lines{"sample.ORV"});
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << err;
      EXPECT_EQ(err, "");
      EXPECT_EQ(row.folder.Names(), (Lines{"out.PDF", "sample.ORV"}));
      testing::ExpectReadersAccept(row.folder.Path("out.PDF"));
    }
  }
}

}  // namespace
}  // namespace laytint
