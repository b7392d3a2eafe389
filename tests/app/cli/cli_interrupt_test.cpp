// Ctrl-C during the work of a command-line program: the run stops, nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

extern char** environ;

namespace laytint {
namespace {

std::size_t FileCount(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Enough outline records that the work is still running when the signal arrives; `last`
// tells the designs apart.
void WriteBigDesign(const std::string& path, int lines, int last) {
  std::ofstream out(path, std::ios::binary);
  out << "HEADER\r\n#DATA\r\n";
  for (int i = 0; i < lines; ++i) {
    out << "LINE 16 0 0 1 200 300 0 " << i % 90000 << " 1000 " << (i % 90000) + 500
        << " 2000\r\n";
  }
  out << "LINE 16 0 0 1 200 300 0 0 0 " << last << " 0\r\n#RATS\r\n";
}

struct InterruptCase {
  const char* name;
  const char* program;
  std::vector<std::string> designs;  // written in the scratch folder
  int lines;
  const char* output;  // what the run would have written
  int exitCode;        // of an interrupted run
};

void PrintTo(const InterruptCase& row, std::ostream* out) { *out << row.name; }

class Interrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, LeavesNoWorkFileAndNoOutput) {
  const InterruptCase& c = GetParam();
  testing::ScratchDir folder;
  std::vector<std::string> args{c.program, "-q"};
  int last = 0;
  for (const std::string& design : c.designs) {
    args.push_back(folder.Path(design));
    WriteBigDesign(args.back(), c.lines, ++last);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, c.program, nullptr, nullptr, argv.data(), environ), 0);

  // Wait for the drawing's first work file, then interrupt.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FileCount(folder.Path()) == c.designs.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(FileCount(folder.Path()), c.designs.size()) << "the drawing never started";
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping the work";
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
  EXPECT_FALSE(std::filesystem::exists(folder.Path(c.output)));
  EXPECT_EQ(FileCount(folder.Path()), c.designs.size()) << "a work file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Interrupt,
    ::testing::Values(InterruptCase{"Plot", LAYTINT_PLOT_EXE, {"big.ORV"}, 3000000,
                                    "big_FILE.PDF", 1},
                      // Two revisions that differ in one record: a drawing to make.
                      InterruptCase{"Diff", LAYTINT_DIFF_EXE, {"old.ORV", "new.ORV"}, 1500000,
                                    "new_DIFF.PDF", 2}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
