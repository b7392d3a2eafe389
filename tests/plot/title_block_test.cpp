/*
 * Checks WriteTitleBlock's one caption line against two canvases: a recording canvas that keeps
 * the text as it is given, and a PDF canvas whose lines are compared with golden lines built by
 * Caption and TitleLines. The scale becomes a percentage, and mirroring changes only the view
 * name. Whatever the suffix holds is escaped so that it stays inside the PDF string.
 */
#include "plot/title_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_golden.h"
#include "support/pdf_lines.h"
#include "support/recording_canvas.h"

namespace laytint {
namespace {

using testing::Caption;
using testing::RecordingCanvas;

// PdfLines records each written line as "WriteLine(line)". Wrapping the golden lines the same way
// lets them be compared with calls() as whole vectors.
std::vector<std::string> Recorded(const std::vector<std::string>& lines) {
  std::vector<std::string> calls;
  for (const std::string& line : lines) calls.push_back("WriteLine(" + line + ")");
  return calls;
}

TEST(TitleBlock, DefaultCaptionAtScaleOneOnA4Landscape) {
  RecordingCanvas recorded;
  // Scale 1 shows as 100%. The recording canvas sees the size label as UTF-8 text, while in the
  // PDF the label's last character arrives as the CP932 bytes shown below.
  WriteTitleBlock(recorded, "FILE", false, 1, "A4 横");
  EXPECT_EQ(recorded.calls,
            std::vector<std::string>{"DrawText(80 10, 12, 層 :FILE 　 面視：TOP VIEW 　サイズ： 100%  A4 横)"});
  EXPECT_EQ(recorded.CurrentColour(), kBlackColour);  // the text's black is no stroke colour
  testing::PdfLines canvas;
  WriteTitleBlock(canvas, "FILE", false, 1, "A4 横");
  EXPECT_EQ(canvas.calls(),
            Recorded(testing::TitleLines(Caption("FILE", "TOP VIEW", "100", "A4 \x89\xA1"))));
}

TEST(TitleBlock, MirroringNamesTheBottomViewButLeavesThePositionAlone) {
  testing::PdfLines canvas;
  WriteTitleBlock(canvas, "FILE", true, 2.5, "A0以上 縦");
  // There are six lines in all. The fourth places the text at 80 10, the same point as the
  // unmirrored caption's DrawText, and scale 2.5 shows as 250.
  ASSERT_EQ(canvas.calls().size(), 6u);
  EXPECT_EQ(canvas.calls()[3], "WriteLine(1 0 0 1 80 10 Tm    % moveto)");
  EXPECT_EQ(canvas.calls()[4], "WriteLine((" +
                                 Caption("FILE", "BOTTOM VIEW", "250",
                                         std::string("A0") + testing::kIjou + " \x8F\x63") +
                                 ") Tj     % show)");
}

struct EscapeCase {
  const char* name;
  const char* suffix;  // UTF-8
  const char* inPdf;   // CP932 as it stands in the string
};

void PrintTo(const EscapeCase& row, std::ostream* out) { *out << row.name; }

class TitleBlockEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TitleBlockEscaping, SuffixCannotBreakTheString) {
  testing::PdfLines canvas;
  WriteTitleBlock(canvas, GetParam().suffix, false, 1, "A4 横");
  // The fifth line is the Tj show. The suffix, escaped and converted, must fill Caption's first
  // field exactly, with nothing leaking past the string's closing parenthesis.
  ASSERT_EQ(canvas.calls().size(), 6u);
  EXPECT_EQ(canvas.calls()[4], "WriteLine((" +
                                 Caption(GetParam().inPdf, "TOP VIEW", "100", "A4 \x89\xA1") +
                                 ") Tj     % show)");
}

INSTANTIATE_TEST_SUITE_P(
    Suffixes, TitleBlockEscaping,
    ::testing::Values(EscapeCase{"Parentheses", "a(b)c", "a\\(b\\)c"},
                      EscapeCase{"UnbalancedParenthesis", ")", "\\)"},
                      EscapeCase{"Backslash", "C:\\x", "C:\\\\x"},
                      // 表 is 95 5C in CP932: its trail byte is a backslash to a PDF reader.
                      EscapeCase{"TrailByteBackslash", "表", "\x95\x5C\x5C"},
                      EscapeCase{"TrailByteBackslashThenParenthesis", "ソ(", "\x83\x5C\x5C\\("},
                      EscapeCase{"LineBreak", "a\r\nb", "a\\r\\nb"},
                      EscapeCase{"PdfKeywords", "1 0 obj", "1 0 obj"},
                      // A character CP932 cannot encode.
                      EscapeCase{"NotInCp932", "x😀y", "x?y"}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
