#include "app/design_path.h"

#include <gtest/gtest.h>

namespace laytint {
namespace {

struct PathCase {
  const char* path;
  const char* folder;
  const char* baseName;
  const char* output;  // with the suffix "FILE"
};

class DesignPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DesignPathTest, SplitsAtTheLastSeparatorAndTheNamesFirstDot) {
  const DesignPathParts parts = SplitDesignPath(GetParam().path);
  EXPECT_EQ(parts.DesignPath, GetParam().path);
  EXPECT_EQ(parts.DesignFolder, GetParam().folder);
  EXPECT_EQ(parts.DesignBaseName, GetParam().baseName);
  EXPECT_EQ(OutputPath(parts, "FILE"), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignPathTest,
    ::testing::Values(
        PathCase{R"(C:\data\board.ORV)", R"(C:\data\)", "board", R"(C:\data\board_FILE.PDF)"},
        PathCase{R"(C:\my data\board.ORV)", R"(C:\my data\)", "board",
                 R"(C:\my data\board_FILE.PDF)"},
        PathCase{R"(C:\data\board.rev2.ORV)", R"(C:\data\)", "board", R"(C:\data\board_FILE.PDF)"},
        PathCase{R"(C:\data.old\board)", R"(C:\data.old\)", "board",
                 R"(C:\data.old\board_FILE.PDF)"},
        PathCase{"board.ORV", "", "board", "board_FILE.PDF"},
        PathCase{"/home/u/pcb.v1/board.ORV", "/home/u/pcb.v1/", "board",
                 "/home/u/pcb.v1/board_FILE.PDF"},
        PathCase{R"(C:\a/b\c.d/基板.ORV)", R"(C:\a/b\c.d/)", "基板", R"(C:\a/b\c.d/基板_FILE.PDF)"},
        PathCase{"/data/.ORV", "/data/", "", "/data/_FILE.PDF"},
        PathCase{"/data/", "/data/", "", "/data/_FILE.PDF"}, PathCase{"", "", "", "_FILE.PDF"}));

}  // namespace
}  // namespace laytint
