// The real beeper: whatever the machine's audio, a beep is never an error and never prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/window/alsa_beeper.h"
#include "support/scratch_dir.h"
#include "app/window/window_fixture.h"

namespace laytint {
namespace {

// Sends stderr to a file while alive.
class CapturedStderr {
 public:
  explicit CapturedStderr(const std::string& path) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    std::FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    std::fclose(file);
  }
  ~CapturedStderr() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

TEST(AlsaBeeper, BeepsAndStopsWithoutPrintingAnything) {
  testing::ScratchDir scratch;
  const std::string captured = scratch.Path() + "/stderr";
  {
    CapturedStderr capture(captured);
    PlayTone(6000, 20);
    AlsaBeeper beeper;
    for (int frequency : {6000, 5000, 4000, 3000}) beeper.Beep(frequency, 20);
    beeper.Beep(0, 100);  // nothing to play
  }
  EXPECT_EQ(testing::ReadBytes(captured), "");
}

TEST(AlsaBeeper, PlaysNothingForANonsensicalTone) {
  EXPECT_FALSE(PlayTone(0, 100));
  EXPECT_FALSE(PlayTone(6000, 0));
}

}  // namespace
}  // namespace laytint
