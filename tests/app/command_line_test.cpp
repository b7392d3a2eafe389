#include "app/command_line.h"

#include <gtest/gtest.h>

namespace laytint {
namespace {

struct CommandLineCase {
  const char* argumentText;
  const char* items;       // CleanCommandLine
  const char* designPath;  // the first item
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, TakesTheFirstSpaceFreeTokenOrQuotedRun) {
  EXPECT_EQ(CleanCommandLine(GetParam().argumentText), GetParam().items);
  EXPECT_EQ(DesignPathFromCommandLine(GetParam().argumentText), GetParam().designPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{R"(C:\data\board.ORV)", R"(C:\data\board.ORV)", R"(C:\data\board.ORV)"},
        CommandLineCase{R"("C:\my data\board.ORV")", R"(C:\my data\board.ORV)",
                        R"(C:\my data\board.ORV)"},
        // runs of spaces inside quotes survive
        CommandLineCase{R"("C:\a  b\board.ORV" x)", R"(C:\a  b\board.ORV,x)",
                        R"(C:\a  b\board.ORV)"},
        CommandLineCase{R"(C:\data\board.ORV second)", R"(C:\data\board.ORV,second)",
                        R"(C:\data\board.ORV)"},
        CommandLineCase{R"(C:\x,y\board.ORV)", R"(C:\x,y\board.ORV)", R"(C:\x)"},
        CommandLineCase{R"(a  b)", R"(a,,b)", "a"},
        CommandLineCase{R"(x "p q" "r  s t" u)", R"(x,p q,r  s t,u)", "x"},
        CommandLineCase{"", "", ""},
        // a quoted path without a space closes its own run
        CommandLineCase{R"("C:\data\board.ORV")", R"(C:\data\board.ORV)", R"(C:\data\board.ORV)"},
        CommandLineCase{R"("C:\data\board.ORV" x)", R"(C:\data\board.ORV,x)",
                        R"(C:\data\board.ORV)"},
        // a run that nothing closes takes the rest and loses only its quote
        CommandLineCase{R"("C:\my data\board.ORV)", R"(C:\my data\board.ORV)",
                        R"(C:\my data\board.ORV)"}));

}  // namespace
}  // namespace laytint
