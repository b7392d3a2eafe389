// The comparison job where the command line cannot lead it: what the reading of the designs
// throws. Memory that runs out is told as such, naming both designs; an interrupt stays one.
#include "app/diff_job.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "util/errors.h"

namespace laytint {
namespace {

struct ThrownCase {
  const char* name;
  std::function<void()> thrown;  // from the job's progress, as the designs are read
  std::string message;           // what the job throws; empty: it compares
  int systemError;
};

void PrintTo(const ThrownCase& thrown, std::ostream* out) { *out << thrown.name; }

class DiffJobThrows : public ::testing::TestWithParam<ThrownCase> {};

TEST_P(DiffJobThrows, AsTheReadingThrew) {
  const auto board = std::make_shared<const std::string>(
      "#DATA\r\nLINE 16 0 0 0 200 2000 0 100000 100000 900000 100000\r\n#RATS\r\n");
  DiffJob job;
  job.oldDesign = DesignSource::InMemory("old.ORV", board);
  job.newDesign = DesignSource::InMemory("new.ORV", board);
  job.progress = [&](std::uint64_t, std::uint64_t) { GetParam().thrown(); };
  try {
    const DiffOutcome outcome = RunDiffJob(job);
    EXPECT_EQ(GetParam().message, "") << "compared";
    EXPECT_TRUE(outcome.comparison.Identical());
  } catch (const LaytintError& error) {
    EXPECT_EQ(error.what(), GetParam().message);
    EXPECT_EQ(error.SystemError(), GetParam().systemError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reading, DiffJobThrows,
    ::testing::Values(
        ThrownCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                   "out of memory while comparing 'old.ORV' with 'new.ORV'; nothing written",
                   ENOMEM},
        ThrownCase{"Interrupt", [] { throw InterruptedError(); }, "interrupted: nothing written",
                   0},
        // Mismatch row: nothing thrown, nothing to tell.
        ThrownCase{"Nothing", [] {}, "", 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace laytint
