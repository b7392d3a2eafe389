/*
 * Runs SplitDesignPath and OutputPath over a table of paths. The folder ends at the last slash or
 * backslash and keeps it, and the base name runs from there to the name's first dot. The output
 * joins the folder, the base name, an underscore, the suffix and .PDF. A dot in the folder never
 * ends the name.
 */
#include "app/design_path.h"

#include <gtest/gtest.h>

namespace laytint {
namespace {

struct PathCase {
  const char* name;
  const char* path;
  const char* folder;
  const char* baseName;
  const char* output;  // with the suffix "FILE"
};

// Through PrintToStringParamName this also names each test, so every row's name must hold letters
// and digits only.
void PrintTo(const PathCase& row, std::ostream* out) { *out << row.name; }

class DesignPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DesignPathTest, SplitsAtTheLastSeparatorAndTheNamesFirstDot) {
  const DesignPathParts parts = SplitDesignPath(GetParam().path);
  EXPECT_EQ(parts.designPath, GetParam().path);
  EXPECT_EQ(parts.designFolder, GetParam().folder);
  EXPECT_EQ(parts.designBaseName, GetParam().baseName);
  EXPECT_EQ(OutputPath(parts, "FILE"), GetParam().output);
}

// A path that ends in a separator, or is empty, still yields an output with an empty base name: ""
// gives "_FILE.PDF".
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignPathTest,
    ::testing::Values(
        PathCase{"Backslashes", R"(C:\data\board.ORV)", R"(C:\data\)", "board",
                 R"(C:\data\board_FILE.PDF)"},
        PathCase{"SpaceInTheFolder", R"(C:\my data\board.ORV)", R"(C:\my data\)", "board",
                 R"(C:\my data\board_FILE.PDF)"},
        PathCase{"NameEndsAtItsFirstDot", R"(C:\data\board.rev2.ORV)", R"(C:\data\)", "board",
                 R"(C:\data\board_FILE.PDF)"},
        PathCase{"DotInTheFolderOnly", R"(C:\data.old\board)", R"(C:\data.old\)", "board",
                 R"(C:\data.old\board_FILE.PDF)"},
        PathCase{"NoFolder", "board.ORV", "", "board", "board_FILE.PDF"},
        PathCase{"SlashesAndADottedFolder", "/home/u/pcb.v1/board.ORV", "/home/u/pcb.v1/", "board",
                 "/home/u/pcb.v1/board_FILE.PDF"},
        PathCase{"MixedSeparatorsAndAJapaneseName", R"(C:\a/b\c.d/基板.ORV)", R"(C:\a/b\c.d/)",
                 "基板", R"(C:\a/b\c.d/基板_FILE.PDF)"},
        PathCase{"ExtensionOnly", "/data/.ORV", "/data/", "", "/data/_FILE.PDF"},
        PathCase{"FolderOnly", "/data/", "/data/", "", "/data/_FILE.PDF"},
        PathCase{"Empty", "", "", "", "_FILE.PDF"}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
