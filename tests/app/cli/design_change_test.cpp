// A design that another program writes while laytint-plot reads it, on two threads: rewritten
// in place (the same size, other bytes) or replaced by a rename. Whatever the moment, the
// save draws what one read of one version of the file draws, or fails saying the design
// changed, and writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "support/files.h"

namespace laytint {
namespace {

using testing::CommandResult;
using testing::Plot;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteBytes;

// The generated board with every 50th track record moved by a unit: the same size, another
// drawing.
std::string OtherVersion(std::string design) {
  int tracks = 0;
  for (std::size_t at = design.find("\r\nLINE "); at != std::string::npos;
       at = design.find("\r\nLINE ", at + 2)) {
    if (++tracks % 50 != 0) continue;
    const std::size_t end = design.find("\r\n", at + 2);
    char& last = design[end - 1];  // the last digit of the end's y
    last = last == '9' ? '8' : static_cast<char>(last + 1);
  }
  return design;
}

// Calls `act` on a thread of its own at the `when`-th read of the file `path` (inotify on the
// file itself: the reads of an open file count even once its name is gone), and counts the
// reads that come after it. Stops when destroyed.
class ReadWatch {
 public:
  ReadWatch(const std::string& path, int when, std::function<void()> act)
      : when_(when), act_(std::move(act)) {
    inotify_ = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(inotify_, 0);
    EXPECT_GE(::inotify_add_watch(inotify_, path.c_str(), IN_ACCESS), 0) << path;
    EXPECT_EQ(::pipe2(stop_, O_CLOEXEC), 0);
    thread_ = std::thread([this] { Run(); });
  }
  ~ReadWatch() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    ::close(inotify_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  bool Acted() const { return acted_; }
  int ReadsAfter() const { return readsAfter_; }

 private:
  void Run() {
    alignas(inotify_event) char buffer[16 * 1024];
    int reads = 0;
    for (;;) {
      pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      // The reads already queued are counted before the stop is honoured.
      if (fds[0].revents == 0 && fds[1].revents != 0) return;
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_ACCESS) == 0) continue;
        if (acted_) {
          ++readsAfter_;
        } else if (++reads == when_) {
          act_();
          acted_ = true;
        }
      }
    }
  }

  const int when_;
  std::function<void()> act_;
  int inotify_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> acted_ = false;
  std::atomic<int> readsAfter_ = 0;
};

struct ChangeCase {
  std::string name;
  bool inPlace;  // else a rename over the design
};

void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

class DesignChangedWhileSaved : public ::testing::TestWithParam<ChangeCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchDir;
    // Over 4 MiB: the load scans it in two pieces, the save reads it in two ranges.
    const CommandResult made = testing::GenerateBoard("6M", folder_->Path("a.ORV"));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    WriteBytes(folder_->Path("b.ORV"), OtherVersion(ReadBytes(folder_->Path("a.ORV"))));
    for (const char* version : {"a", "b"}) {
      const CommandResult run = Plot(std::string(kOptions) + " -o " +
                                     Quote(folder_->Path(std::string(version) + ".PDF")) + " " +
                                     Quote(folder_->Path(std::string(version) + ".ORV")));
      ASSERT_EQ(run.exitCode, 0) << run.err;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static constexpr const char* kOptions = "-q --threads 2 --layers TOP1,BOT1";
  static ScratchDir* folder_;
};

ScratchDir* DesignChangedWhileSaved::folder_ = nullptr;

// The change is made at another read of the design in each try, until it has come in the
// middle of the reading (more reads followed it) often enough.
TEST_P(DesignChangedWhileSaved, DrawsOneVersionOrFails) {
  const std::string a = ReadBytes(folder_->Path("a.ORV"));
  const std::string b = ReadBytes(folder_->Path("b.ORV"));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_TRUE(a != b);
  const std::string plotA = ReadBytes(folder_->Path("a.PDF"));
  const std::string plotB = ReadBytes(folder_->Path("b.PDF"));
  ASSERT_TRUE(plotA != plotB) << "the two versions draw the same";
  const std::string changed = "changed while it was read (its size was " +
                              std::to_string(a.size()) + " bytes); nothing written\n";

  constexpr int kTries = 80;
  constexpr int kMidReadWanted = 4;
  int midRead = 0;
  int failed = 0;
  for (int attempt = 0; attempt < kTries && midRead < kMidReadWanted; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    ScratchDir work;
    const std::string design = work.Write("d.ORV", a);
    const std::string next = work.Write("next.ORV", b);
    const std::string output = work.Path("out.PDF");
    CommandResult run;
    bool acted = false;
    {
      ReadWatch watch(design, 1 + attempt * 3 % 40, [&] {
        if (GetParam().inPlace) {
          std::FILE* file = std::fopen(design.c_str(), "r+b");
          if (file == nullptr) return;
          std::fwrite(b.data(), 1, b.size(), file);
          std::fclose(file);
        } else {
          std::filesystem::rename(next, design);
        }
      });
      run = Plot(std::string(kOptions) + " -o " + Quote(output) + " " + Quote(design));
      acted = watch.Acted();
      if (acted && watch.ReadsAfter() > 0) ++midRead;
    }
    if (!acted) continue;
    if (run.exitCode == 0) {
      const std::string pdf = ReadBytes(output);
      EXPECT_TRUE(pdf == plotA || pdf == plotB) << "a PDF that neither version draws";
    } else {
      ++failed;
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, "laytint-plot: '" + design + "' " + changed);
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
  EXPECT_GE(midRead, kMidReadWanted) << "the change never came while the design was read";
  // Rewritten in place, a change in the middle of the reading fails the save at least once;
  // renamed over, the file the save opened is read whole and never fails it.
  if (GetParam().inPlace) {
    EXPECT_GT(failed, 0);
  } else {
    EXPECT_EQ(failed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, DesignChangedWhileSaved,
                         ::testing::Values(ChangeCase{"RewrittenInPlace", true},
                                           ChangeCase{"RenamedOver", false}),
                         [](const auto& tested) { return tested.param.name; });

// The HTML page's header dates the design by the file that was drawn, its stamp when opened:
// another file renamed over the design while it is read does not lend the page its date.
constexpr const char* kDrawnDate = "2001-02-03 04:05";
constexpr const char* kRenamedOverDate = "2011-12-13 14:15";

struct DatedCase {
  std::string name;
  int renameAtRead;    // the read of the design at which the other file is renamed over it
  bool renamedBefore;  // the other file is renamed over the design before the run instead
  bool mismatch;       // the page must not tell the drawn file's date
};

void PrintTo(const DatedCase& dated, std::ostream* out) { *out << dated.name; }

class DatedViewerPage : public ::testing::TestWithParam<DatedCase> {};

TEST_P(DatedViewerPage, TellsTheDateOfTheFileDrawn) {
  const DatedCase& dated = GetParam();
  ScratchDir work;
  const CommandResult made = testing::GenerateBoard("6M", work.Path("d.ORV"));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string design = work.Path("d.ORV");
  const std::string next = work.Write("next.ORV", OtherVersion(ReadBytes(design)));
  const CommandResult dating =
      RunCommand("TZ=UTC touch -d " + Quote(kDrawnDate) + " " + Quote(design) +
                 " && TZ=UTC touch -d " + Quote(kRenamedOverDate) + " " + Quote(next));
  ASSERT_EQ(dating.exitCode, 0) << dating.err;
  if (dated.renamedBefore) std::filesystem::rename(next, design);

  const std::string output = work.Path("d.html");
  CommandResult run;
  {
    ReadWatch watch(design, std::max(dated.renameAtRead, 1), [&] {
      if (dated.renameAtRead > 0) std::filesystem::rename(next, design);
    });
    run = Plot("-q --layers TOP1 -o " + Quote(output) + " " + Quote(design));
    EXPECT_TRUE(watch.Acted()) << "the design was never read";
  }
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string page = ReadBytes(output);
  const std::string told = "\"date\":\"" + std::string(kDrawnDate) + "\"";
  EXPECT_EQ(page.find(told) != std::string::npos, !dated.mismatch)
      << (dated.mismatch ? "tells " : "does not tell ") << told;
}

INSTANTIATE_TEST_SUITE_P(Renames, DatedViewerPage,
                         ::testing::Values(DatedCase{"NeverRenamed", 0, false, false},
                                           DatedCase{"RenamedOverAsTheLoadReads", 1, false, false},
                                           // Mismatch row: the file renamed over the design before
                                           // the run is the one drawn, and its date is another.
                                           DatedCase{"MismatchRenamedOverBeforeTheRun", 0, true,
                                                     true}),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace laytint
