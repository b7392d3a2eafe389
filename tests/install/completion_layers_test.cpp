// The bash completion of laytint-plot offers after --layers exactly the layers that the
// program takes: those a window box selects, in the drawing order, spelt as the table spells
// them; that of laytint-diff those and the holes. The script keeps its own list; this test is
// what keeps the two the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layers/layer_table.h"
#include "support/files.h"

namespace laytint {
namespace {

using testing::CommandResult;
using testing::Quote;
using testing::RunCommand;

const std::string kCompletion =
    std::string(LAYTINT_SOURCE_DIR) + "/data/bash-completion/laytint-plot";

// The words the completion `function` offers for the command line `words`, the last being
// completed.
std::vector<std::string> Complete(const std::string& words,
                                  const std::string& function = "_laytint_plot") {
  const std::string script = "source " + Quote(kCompletion) + "; COMP_WORDS=(" + words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + function +
                             "; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const CommandResult run = RunCommand("bash -c " + Quote(script));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> offered;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) offered.push_back(line);
  return offered;
}

TEST(CompletionLayers, EveryLayerThatCanBeDrawnAndNoOther) {
  const std::vector<std::string> expected(kDrawingOrder.begin(), kDrawingOrder.end());
  EXPECT_EQ(Complete("laytint-plot --layers ''"), expected);
}

TEST(CompletionLayers, ComparisonAlsoOffersTheHoles) {
  std::vector<std::string> expected(kDrawingOrder.begin(), kDrawingOrder.end());
  expected.emplace_back("holes");
  EXPECT_EQ(Complete("laytint-diff --layers ''", "_laytint_diff"), expected);
}

}  // namespace
}  // namespace laytint
