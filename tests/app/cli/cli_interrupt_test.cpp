// Ctrl-C during a save of laytint-plot: the run stops, nothing is left behind.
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

#include "support/scratch_dir.h"

extern char** environ;

namespace laytint {
namespace {

std::size_t FileCount(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(PlotCommandInterrupt, AnInterruptedSaveLeavesNoWorkFileAndNoOutput) {
  testing::ScratchDir folder;
  const std::string design = folder.Path() + "/big.ORV";
  {
    // Enough outline records that the save is still running when the signal arrives.
    std::ofstream out(design, std::ios::binary);
    out << "HEADER\r\n#DATA\r\n";
    for (int i = 0; i < 3000000; ++i) {
      out << "LINE 16 0 0 1 200 300 0 " << i % 90000 << " 1000 " << (i % 90000) + 500
          << " 2000\r\n";
    }
    out << "#RATS\r\n";
  }
  const std::string output = folder.Path() + "/big_FILE.PDF";
  std::string exe = LAYTINT_PLOT_EXE;
  std::string quiet = "-q";
  char* argv[] = {exe.data(), quiet.data(), const_cast<char*>(design.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);

  // Wait for the save's first work file, then interrupt.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FileCount(folder.Path()) == 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(FileCount(folder.Path()), 1u) << "the save never started";
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping the save";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_EQ(FileCount(folder.Path()), 1u) << "a work file was left behind";
}

}  // namespace
}  // namespace laytint
