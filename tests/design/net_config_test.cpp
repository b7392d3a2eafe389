/*
 * Checks ReadNetConfig and ReadNetConfigAt, which find the #NETCFG section of a design file and
 * rebuild a colour-number list from it, and optionally a list of names. Each entry is a "NET  :
 * <name>" line, five lines that are skipped, and a colour line whose first <...> piece gives the
 * number. A section that is found replaces the list with a leading -1 followed by one number per
 * entry in file order. Without a section the list passed in stays as it was. The cases pin down
 * where the section starts and ends and how the colour line is cleaned up.
 */
#include "design/net_config.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"
#include "util/errors.h"

namespace laytint {
namespace {

// An entry line, five lines that are not looked at (they look like colour lines on purpose,
// so a wrong count picks the wrong one) and the colour line.
std::string Entry(const char* name, const char* colourLine) {
  // Exactly two spaces on each side of the colon make an entry line; with one space the line is no
  // entry.
  std::string text = std::string("NET  :  <") + name + ">\r\n";
  // The skipped lines read <91> <1> to <95> <1>, so a reader that miscounts picks up a 9x number
  // instead of the colour.
  for (int i = 1; i <= 5; ++i) text += "<9" + std::to_string(i) + "> <1>\r\n";
  return text + colourLine + "\r\n";
}

// The design's data and rats sections come first, so the reader has to look past them.
const std::string kHeader = "#DATA\r\nLINE 1 0 0 2 8000 200 0 0 0 10 10\r\n#RATS\r\n";

struct NetCase {
  const char* name;
  std::string design;
  NetColourNumbers list;
};

void PrintTo(const NetCase& row, std::ostream* out) { *out << row.name; }

class ReadNetConfigTest : public ::testing::TestWithParam<NetCase> {};

TEST_P(ReadNetConfigTest, ReadsOneColourNumberPerNet) {
  testing::ScratchDir dir;
  // Each case expects either this list unchanged or a new one that begins with -1.
  NetColourNumbers list{-1, 77, 88};  // the colours of the design read before
  ReadNetConfig(dir.Write("board.ORV", GetParam().design), list);
  EXPECT_EQ(list, GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNetConfigTest,
    ::testing::Values(
        NetCase{"EntriesInFileOrder",
                kHeader + "#NETCFG\r\n" + Entry("VCC", "<5>") + Entry("GND", "<0>") +
                    Entry("CLK", "<12>") + "#END\r\n",
                {-1, 5, 0, 12}},
        NetCase{"FirstPieceOfTheColourLine",
                "#NETCFG\r\n" + Entry("VCC", "<3> <1> <0>") + "#END",
                {-1, 3}},
        NetCase{"ColourLineCleanUp",
                "#NETCFG\r\n" + Entry("A", "< 12>") + Entry("B", "<-2> <4>") + Entry("C", "<x>") +
                    Entry("D", "<2.5>") + Entry("E", "") + "#END\r\n",
                {-1, 12, -2, 0, 2.5, 0}},
        NetCase{"SectionWithoutEntries", kHeader + "#NETCFG\r\n#END\r\n", {-1}},
        NetCase{
            "NoSectionKeepsThePreviousList", kHeader + "NET  :  <VCC>\r\n#END\r\n", {-1, 77, 88}},
        NetCase{"OneSpaceAroundTheColonIsNoEntry",
                "#NETCFG\r\nNET : <VCC>\r\n<1>\r\n<2>\r\n<3>\r\n<4>\r\n<5>\r\n<6>\r\n#END\r\n",
                {-1}},
        NetCase{"EntriesBeforeTheSectionAndAfterItsEndDoNotCount",
                Entry("X", "<1>") + "#NETCFG\r\n" + Entry("VCC", "<2>") + "#END\r\n" +
                    Entry("Y", "<3>"),
                {-1, 2}},
        NetCase{
            "EndMustBeTheWholeLine",
            "#NETCFG\r\n" + Entry("A", "<1>") + "#END \r\n#ENDX\r\n" + Entry("B", "<2>") + "#END",
            {-1, 1, 2}},
        NetCase{"EndAmongTheSkippedLinesIsNotSeen",
                "#NETCFG\r\nNET  :  <A>\r\n<9>\r\n#END\r\n<9>\r\n<9>\r\n<9>\r\n<6>\r\n" +
                    Entry("B", "<7>") + "#END\r\n",
                {-1, 6, 7}},
        NetCase{"SectionCutShortKeepsWhatWasRead",
                "#NETCFG\r\n" + Entry("A", "<4>") + "NET  :  <B>\r\n<1>\r\n<2>\r\n",
                {-1, 4}},
        NetCase{"SectionWithoutEndRunsToTheFileEnd",
                "#NETCFG\r\n" + Entry("A", "<4>") + Entry("B", "<5>"),
                {-1, 4, 5}},
        NetCase{
            "SectionMarkerIsAPrefix", "#NETCFG 2\r\n" + Entry("A", "<8>") + "#END\r\n", {-1, 8}}),
    [](const ::testing::TestParamInfo<NetCase>& param) { return std::string(param.param.name); });

// Runs every table case again with a names list, to check the names against the colours.
TEST_P(ReadNetConfigTest, NamesComeOneForEachColour) {
  testing::ScratchDir dir;
  NetColourNumbers list{-1, 77, 88};
  NetNames names{"", "P", "Q"};  // kept with the colours when there is no section
  ReadNetConfig(dir.Write("board.ORV", GetParam().design), list, {}, &names);
  EXPECT_EQ(list, GetParam().list);
  // Whether a section is found or not, the names must end up one for each colour number.
  EXPECT_EQ(names.size(), list.size());
}

TEST(ReadNetNamesTest, NamesAsTheFileHoldsThem) {
  testing::ScratchDir dir;
  // CP932 bytes stay bytes; a name runs to the line's last ">"; an entry without its colour
  // line gives neither.
  const std::string design = "#NETCFG\r\n" + Entry("\x95\x5C(1)", "<1>") + Entry("a>b", "<2>") +
                             Entry("", "<3>") + "NET  :  <OPEN\r\n<1>\r\n";
  NetColourNumbers list;
  NetNames names;
  // Offset 0 is where the #NETCFG marker itself sits, so the section is read from there.
  ReadNetConfigAt(dir.Write("board.ORV", design), 0, list, &names);
  // The leading -1 gets an empty name, and the entry cut short at the file's end adds no number.
  EXPECT_EQ(list, (NetColourNumbers{-1, 1, 2, 3}));
  EXPECT_EQ(names, (NetNames{"", "\x95\x5C(1)", "a>b", ""}));
}

TEST(ReadNetConfigErrorTest, MissingFileThrowsNamingThePath) {
  testing::ScratchDir dir;
  const std::string path = dir.Path() + "/none.ORV";
  NetColourNumbers list;
  try {
    ReadNetConfig(path, list);
    FAIL() << "no error for " << path;
  } catch (const LaytintError& error) {
    // Only the path in the message is checked, not the rest of its wording.
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
  }
}

}  // namespace
}  // namespace laytint
