/*
 * Holds the test helpers that check a written PDF or SVG by running outside readers on it, and
 * that build the byte-exact one-page PDF a save is expected to produce. The reader checks run each
 * tool through RunCommand, fail the test on a non-zero exit or any diagnostic text, and then
 * delete the pictures the renderers wrote. GoldenBytes builds the fixed object list from a
 * GoldenPdf and appends the content lines, the cross-reference table and the trailer. Prologue,
 * TitleLines and Caption supply the content lines that every case shares.
 */
#pragma once
// The checks of a PDF or an SVG by real readers, and the expected one-page PDF written out
// from its fixed template.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace laytint::testing {

// The file passes `qpdf --check` without warnings (exit 3) and renders with pdftoppm without
// a word on stderr (pdftoppm exits 0 even on syntax errors).
inline void ExpectReadersAccept(const std::string& pdfPath) {
  // A zero exit alone is not enough, so stderr must also be empty for the file to pass.
  const CommandResult check = RunCommand("qpdf --check " + Quote(pdfPath));
  EXPECT_EQ(check.exitCode, 0) << pdfPath << "\n" << check.out << check.err;
  EXPECT_EQ(check.err, "") << pdfPath;
  // The low resolution keeps rendering quick, since only pdftoppm's verdict matters and the
  // pictures are thrown away. The output prefix is the PDF's own path plus "-page", so the
  // pictures land next to it.
  const CommandResult render =
      RunCommand("pdftoppm -r 20 -png " + Quote(pdfPath) + " " + Quote(pdfPath + "-page"));
  EXPECT_EQ(render.exitCode, 0) << pdfPath;
  EXPECT_EQ(render.err, "") << pdfPath;
  // Every page's picture goes ("-page-1.png", "-page-2.png": a key may have a page of its own).
  const std::filesystem::path pdf(pdfPath);
  // pdftoppm appends the page number to the prefix, so matching on the prefix and ".png" catches
  // every page whatever its number's width.
  const std::string prefix = pdf.filename().string() + "-page-";
  // Errors go into `ec`, so a folder that cannot be listed or a picture that cannot be removed
  // does not throw out of the check.
  std::error_code ec;
  std::vector<std::filesystem::path> pictures;
  // The matches are collected first and removed afterwards, so the folder is not changed while it
  // is being iterated.
  for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".png")) pictures.push_back(entry.path());
  }
  for (const std::filesystem::path& picture : pictures) std::filesystem::remove(picture, ec);
}

// The file is well-formed XML, and rsvg-convert renders it without a word.
inline void ExpectSvgReadersAccept(const std::string& svg) {
  const CommandResult lint = RunCommand("xmllint --noout " + Quote(svg));
  EXPECT_EQ(lint.exitCode, 0) << svg << "\n" << lint.err;
  // A successful xmllint --noout prints nothing, so any text on either stream counts as a failure.
  EXPECT_EQ(lint.out + lint.err, "") << svg;
  // Small, so that a page beyond A0 renders quickly too.
  const CommandResult render =
      RunCommand("rsvg-convert -w 300 -f png -o " + Quote(svg + ".png") + " " + Quote(svg));
  EXPECT_EQ(render.exitCode, 0) << svg << "\n" << render.err;
  EXPECT_EQ(render.out + render.err, "") << svg;
  std::error_code ec;
  std::filesystem::remove(svg + ".png", ec);
}

// The expected document, written out from the fixed template: lines 1..102, the content,
// "endstream", "endobj", the cross-reference table and the trailer. The offsets, /Length and
// startxref are figures worked out by hand for each case, not measured here.
struct GoldenPdf {
  // The text placed after "0 0 " in /MediaBox: " 842  595" gives "/MediaBox [ 0 0  842  595 ]".
  std::string mediaBox;                     // e.g. " 842  595"
  std::vector<std::string> content;         // the content stream's lines, CP932
  unsigned long long length;                // /Length
  // There must be nine entries, one each for objects 1 to 9, to match the "0 10" table header.
  std::vector<unsigned long long> offsets;  // objects 1..9
  // Written as-is after "startxref", where a reader expects the byte offset of the "xref" line.
  unsigned long long startxref;
};

// Builds the expected file line by line and hands the list to CrLfLines, so the hand-worked
// offsets must agree with the line ends that CrLfLines writes.
inline std::string GoldenBytes(const GoldenPdf& golden) {
  std::vector<std::string> lines = {"%PDF-1.2",
                                    "",
                                    "1 0 obj % page object - page 1",
                                    "<<",
                                    " /Type /Page",
                                    " /Parent 6 0 R",
                                    " /Resources 2 0 R",
                                    " /Contents 9 0 R",
                                    ">>",
                                    "endobj",
                                    "",
                                    "",
                                    "2 0 obj",
                                    "<<",
                                    " /ProcSet [ /PDF /Text ]",
                                    " /Font << /F1 3 0 R >>",
                                    ">>",
                                    "endobj",
                                    "",
                                    "3 0 obj % base font",
                                    "<<",
                                    " /Type /Font",
                                    " /Subtype /Type0",
                                    " /BaseFont /#82#6C#82#72#96#BE#92#A9",
                                    " /DescendantFonts [ 4 0 R ]",
                                    " /Encoding /90ms-RKSJ-H",
                                    ">>",
                                    "endobj",
                                    "",
                                    "4 0 obj % descendent font",
                                    "<<",
                                    " /Type /Font",
                                    " /Subtype /CIDFontType2",
                                    " /BaseFont /#82#6C#82#72#96#BE#92#A9",
                                    " /WinCharSet 128",
                                    " /FontDescriptor 5 0 R",
                                    " /CIDSystemInfo",
                                    " <<",
                                    "  /Registry(Adobe)",
                                    "  /Ordering(Japan1)",
                                    "  /Supplement 2",
                                    " >>",
                                    " /DW 1000",
                                    " /W [",
                                    "  231 389 500",
                                    "  631 631 500",
                                    " ]",
                                    ">>",
                                    "endobj",
                                    "",
                                    "5 0 obj % font metric information",
                                    "<<",
                                    " /Type /FontDescriptor",
                                    " /BaseFont /#82#6C#82#72#96#BE#92#A9",
                                    " /Flags 39",
                                    " /FontBBox [ -150 -147 1100 853 ]",
                                    " /MissingWidth 507",
                                    " /StemV 92",
                                    " /StemH 92",
                                    " /ItalicAngle 0",
                                    " /CapHeight 853",
                                    " /XHeight 597",
                                    " /Ascent 853",
                                    " /Descent -147",
                                    " /Leading 0",
                                    " /MaxWidth 1000",
                                    " /AvgWidth 507",
                                    " /Style << /Panose <0805020B0609000000000000> >>",
                                    ">>",
                                    "endobj",
                                    "",
                                    "% End of font defintion from PDFWriter",
                                    "",
                                    "6 0 obj % pages object",
                                    "<<",
                                    " /Type /Pages",
                                    " /Kids [ 1 0 R ]",
                                    " /Count 1",
                                    "/MediaBox [ 0 0 " + golden.mediaBox + " ]",
                                    ">>",
                                    "endobj",
                                    "",
                                    "7 0 obj % catalog object",
                                    "<<",
                                    " /Type /Catalog",
                                    " /Pages 6 0 R ",
                                    ">>",
                                    "endobj",
                                    "",
                                    "8 0 obj % info object",
                                    "<<",
                                    " /CreationDate ()",
                                    " /Title ()",
                                    " /Author ()",
                                    ">>",
                                    "endobj",
                                    "",
                                    "9 0 obj",
                                    "<<",
                                    "/Length " + std::to_string(golden.length),
                                    ">>",
                                    "stream"};
  // The content lines sit between "stream" and "endstream", and /Length above must count their
  // bytes.
  lines.insert(lines.end(), golden.content.begin(), golden.content.end());
  // "0 10" declares entries 0 to 9. Entry 0 is the fixed free-list head, and the offsets loop
  // below adds the other nine.
  lines.insert(lines.end(), {"endstream", "endobj", "xref", "0 10", "0000000000 65535 f"});
  for (unsigned long long offset : golden.offsets) {
    std::string entry = std::to_string(offset);
    // Each offset is padded to ten digits, so offset 9 becomes "0000000009 00000 n", giving the
    // fixed-width entry the table format needs.
    lines.push_back(std::string(10 - entry.size(), '0') + entry + " 00000 n");
  }
  lines.insert(lines.end(),
               {"", "trailer", "<<", " /Root 7 0 R    % points to catalog object",
                " /Info 8 0 R    % info object", " /Size 10       % # of entries in xref", ">>",
                "startxref", std::to_string(golden.startxref), "%%EOF"});
  // CrLfLines joins the lines into the byte string that is compared against the real output.
  return CrLfLines(lines);
}

// The six prologue lines of every content stream.
inline std::vector<std::string> Prologue() {
  // J sets the line cap and j the line join, with 1 meaning round for both. RG sets the stroke
  // colour as RGB and w sets the line width. The cap and join pair is listed twice, so the
  // expected stream holds it twice.
  return {"1 J", "1 j", "1 J", "1 j", "0 0 0 RG", "0.20 w"};
}

// The title block's six lines; `caption` is the CP932 text between the parentheses.
inline std::vector<std::string> TitleLines(const std::string& caption) {
  // rg sets the fill colour that text is painted with. BT and ET bracket the text object, /F1
  // names the font in object 2's resources, Tm puts the text origin at (80, 10), and Tj shows the
  // caption.
  return {"0 0 0 rg",
          "BT",
          "/F1 12 Tf            % setfont",
          "1 0 0 1 80 10 Tm    % moveto",
          "(" + caption + ") Tj     % show",
          "ET"};
}

// CP932 bytes of the caption's fixed parts: 層 :  " 　 面視："  " 　サイズ： "  横  以上
inline constexpr const char* kSo = "\x91\x77 :";
// These are raw CP932 bytes, so they are compared byte for byte with the writer's output and not
// as UTF-8.
inline constexpr const char* kViewSeparator = " \x81\x40 \x96\xCA\x8E\x8B\x81\x46";
inline constexpr const char* kSizeSeparator = " \x81\x40\x83\x54\x83\x43\x83\x59\x81\x46 ";
inline constexpr const char* kYoko = "\x89\xA1";
inline constexpr const char* kIjou = "\x88\xC8\x8F\xE3";

// The parts are joined in a fixed order. For example, Caption("1", v, "100", p) gives kSo, "1",
// kViewSeparator, v, kSizeSeparator, "100%  " and p, with two spaces after the percent sign.
inline std::string Caption(const std::string& suffix, const std::string& view,
                           const std::string& percent, const std::string& paperCp932) {
  return std::string(kSo) + suffix + kViewSeparator + view + kSizeSeparator + percent + "%  " +
         paperCp932;
}

}  // namespace laytint::testing
