// --embed-fonts end to end: laytint-plot's PDF and SVG files read by real readers on a machine
// without a Japanese font. How each reader is kept from the machine's fonts, with no privileges
// (CI runs in a plain container):
// - poppler (pdftoppm, pdftotext) finds fonts only through fontconfig: FONTCONFIG_FILE names a
//   configuration of no font folders.
// - Ghostscript finds a PDF's CID fonts through its cidfmap and fontconfig: an empty cidfmap in
//   a folder first on its search path (-I) hides Debian's (which maps Japanese to IPA Mincho),
//   fontconfig is emptied as for poppler, and -dNOCIDFALLBACK stops it from substituting a
//   fallback CIDFont.
// - MuPDF (mutool) reads no system font at all, only those built into it, Japanese among them;
//   it draws the embedded glyphs when there are any.
// - Chromium needs some font to lay text out: it is given one Latin font and no Japanese.
// The mismatch rows show the hiding holds: the file without the option is drawn wrongly there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/ink_compare.h"
#include "support/pdf_golden.h"
#include "util/cp932.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Quote;
using testing::ReadBytes;
using testing::RgbImage;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int kDotsPerInch = 144;
constexpr int kPixelsPerPoint = kDotsPerInch / 72;
constexpr int kPageHeightPt = 595;  // the sample's sheet, A4 across
// The title block on the page, in points from the lower left: its caption starts at (80, 10)
// in 12 point glyphs. Left of it nothing is drawn, above it stands the key, right of it the
// scale bar (at least 30 points in from the right edge of an A4 page's 842).
constexpr int kTitleLeftPt = 70;
constexpr int kTitleRightPt = 600;
constexpr int kTitleBottomPt = 4;
constexpr int kTitleTopPt = 26;
// Ink of one rendering must lie within this many pixels of the other's.
constexpr int kReach = 2;
// The share of either rendering's ink that may lack the other's near it. Measured at 144 dpi:
// none for every reader of the embedded glyphs (Chromium too); for the file without them,
// 52 % where Ghostscript draws Latin glyphs for its bytes, 2 % and 8 % where MuPDF draws its own
// Japanese font, 44 % where Chromium has no Japanese glyph.
constexpr double kAllowedMismatch = 0.01;

// The installed IPA Mincho (fonts-ipafont-mincho, from scripts/install-deps.sh).
constexpr const char* kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
// A font of Latin, Greek and Cyrillic glyphs, none Japanese (fonts-dejavu-core).
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Nets of the sample given Japanese names in its net configuration (CP932, as a design holds
// them).
std::string JapaneseNetsDesign() {
  std::string design = ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV");
  const std::pair<const char*, const char*> renames[] = {
      {"<RX>", "<受信>"},    {"<TX>", "<送信>"},        {"<RESET>", "<リセット>"},
      {"<LED>", "<表示灯>"}, {"<LED_A>", "<表示灯Ａ>"}, {"<GND>", "<接地>"}};
  for (const auto& [from, to] : renames) {
    const std::string line = std::string("NET  :  ") + from + "\r\n";
    const std::size_t at = design.find(line);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
      design.replace(at, line.size(), "NET  :  " + Utf8ToCp932(to) + "\r\n");
    }
  }
  return design;
}

// What keeps the readers from the machine's fonts: a fontconfig configuration of no font
// folders, one of a single Latin font, and an empty cidfmap for Ghostscript, each in a scratch
// folder (fontconfig's cache too).
class HiddenFonts {
 public:
  HiddenFonts() {
    WriteBytes(folder_.Path("fonts.conf"), Config(""));
    WriteBytes(folder_.Path("cidfmap"), "");
    // One Latin font for Chromium: the one fontconfig gives for sans in English.
    const CommandResult latin = RunCommand("fc-match -f '%{file}' sans:lang=en");
    EXPECT_EQ(latin.exitCode, 0) << latin.err;
    latinFont_ = latin.out;
    const CommandResult languages = RunCommand("fc-query -f '|%{lang}|' " + Quote(latinFont_));
    EXPECT_EQ(languages.out.find("|ja|"), std::string::npos) << latinFont_ << " has Japanese";
    std::filesystem::create_directory(folder_.Path("latin"));
    std::filesystem::copy_file(latinFont_, folder_.Path("latin/font.ttf"));
    WriteBytes(folder_.Path("latin.conf"), Config(folder_.Path("latin")));
  }

  // The environment for poppler and MuPDF (and laytint-plot).
  std::string NoFonts() const {
    return "FONTCONFIG_FILE=" + Quote(folder_.Path("fonts.conf")) + " ";
  }
  // The environment for Chromium: one Latin font.
  std::string LatinOnly() const {
    return "FONTCONFIG_FILE=" + Quote(folder_.Path("latin.conf")) + " ";
  }
  // Ghostscript's options that hide its own font maps.
  std::string GhostscriptOptions() const {
    return "-dNOCIDFALLBACK -I" + Quote(folder_.Path()) + " ";
  }

 private:
  std::string Config(const std::string& fontFolder) const {
    std::string config =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    if (!fontFolder.empty()) config += "  <dir>" + fontFolder + "</dir>\n";
    config += "  <cachedir>" + folder_.Path("cache") + "</cachedir>\n</fontconfig>\n";
    return config;
  }

  ScratchDir folder_;
  std::string latinFont_;
};

// The title block's pixels of a page rendered at kDotsPerInch, counted from the page's top (a
// screenshot may have a row more below it).
RgbImage TitleBlock(const RgbImage& page) {
  RgbImage title;
  const int left = kTitleLeftPt * kPixelsPerPoint;
  const int top = (kPageHeightPt - kTitleTopPt) * kPixelsPerPoint;
  if (page.width < kTitleRightPt * kPixelsPerPoint ||
      page.height < (kPageHeightPt - kTitleBottomPt) * kPixelsPerPoint) {
    ADD_FAILURE() << "a page of " << page.width << " × " << page.height << " pixels";
    return title;  // matches nothing
  }
  title.width = (kTitleRightPt - kTitleLeftPt) * kPixelsPerPoint;
  title.height = (kTitleTopPt - kTitleBottomPt) * kPixelsPerPoint;
  for (int y = top; y < top + title.height; ++y) {
    const std::uint8_t* row = page.At(left, y);
    title.rgb.insert(title.rgb.end(), row, row + title.width * 3);
  }
  return title;
}

enum class Reader { Poppler, Ghostscript, MuPdf, GhostscriptWithSystemFonts };

const char* Name(Reader reader) {
  switch (reader) {
    case Reader::Poppler:
      return "pdftoppm";
    case Reader::Ghostscript:
      return "Ghostscript";
    case Reader::MuPdf:
      return "MuPDF";
    case Reader::GhostscriptWithSystemFonts:
      break;
  }
  return "Ghostscript with the system's fonts";
}

// The page rendered by `reader` to a PPM picture beside `pdf`; its title block.
RgbImage RenderTitle(Reader reader, const std::string& pdf, const HiddenFonts& hidden) {
  const std::string picture = pdf + "-" + std::to_string(static_cast<int>(reader)) + ".ppm";
  const std::string resolution = std::to_string(kDotsPerInch);
  std::string command;
  switch (reader) {
    case Reader::Poppler:
      command = hidden.NoFonts() + "pdftoppm -r " + resolution + " -singlefile " + Quote(pdf) +
                " " + Quote(picture.substr(0, picture.size() - 4));
      break;
    case Reader::Ghostscript:
    case Reader::GhostscriptWithSystemFonts:
      command = (reader == Reader::Ghostscript ? hidden.NoFonts() : "") +
                "gs -q -dSAFER -dBATCH -dNOPAUSE " +
                (reader == Reader::Ghostscript ? hidden.GhostscriptOptions() : "") +
                "-sDEVICE=ppmraw -r" + resolution + " -sOutputFile=" + Quote(picture) + " " +
                Quote(pdf);
      break;
    case Reader::MuPdf:
      command = hidden.NoFonts() + "mutool draw -q -r " + resolution + " -o " + Quote(picture) +
                " " + Quote(pdf);
      break;
  }
  const CommandResult run = RunCommand(command);
  EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.err;
  return TitleBlock(testing::DecodePpm(ReadBytes(picture)));
}

Lines LinesOf(const std::string& text) {
  Lines lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string Describe(const testing::InkMismatch& mismatch) {
  return std::to_string(mismatch.firstMissingInSecond * 100) + " % of " +
         std::to_string(mismatch.firstInk) + " samples unmatched, and " +
         std::to_string(mismatch.secondMissingInFirst * 100) + " % of " +
         std::to_string(mismatch.secondInk);
}

class EmbedFontsTest : public ::testing::Test {
 protected:
  EmbedFontsTest() {
    std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV",
                               folder_.Path("sample.ORV"));
    WriteBytes(folder_.Path("japanese.ORV"), JapaneseNetsDesign());
  }

  // Saves `design` (in the folder) with `options` into `output` there; the output's path.
  std::string Save(const std::string& design, const std::string& options,
                   const std::string& output) {
    const std::string path = folder_.Path(output);
    const CommandResult run =
        testing::Plot(options + " -o " + Quote(path) + " " + Quote(folder_.Path(design)));
    EXPECT_EQ(run.exitCode, 0) << options << "\n" << run.err;
    EXPECT_EQ(run.err, "") << options;
    return path;
  }

  ScratchDir folder_;
  HiddenFonts hidden_;
};

// ---------------------------------------------------------------------------------------------
// Every reader draws the same glyphs with no Japanese font of its own.

// The options of every row: the key of net colours and the scale bar add their text.
constexpr const char* kPageText = "--layers TOP1,BOT1,OUTLB --legend --net-colours --ruler";

struct ReadersCase {
  const char* name;
  const char* design;
  std::string options;  // after kPageText
  bool embedded;        // whether the readers must all draw the reference's glyphs
};

void PrintTo(const ReadersCase& row, std::ostream* out) { *out << row.name; }

class ReadersWithoutJapaneseFonts : public EmbedFontsTest,
                                    public ::testing::WithParamInterface<ReadersCase> {};

// The reference is the file without the option as a print queue draws it on a machine that has
// the font (Ghostscript, its cidfmap leading to IPA Mincho): the embedded glyphs must stand
// where those stand, so the text's placement is unchanged.
TEST_P(ReadersWithoutJapaneseFonts, DrawTheTitleAsGhostscriptWithTheFontDoes) {
  const ReadersCase& row = GetParam();
  const std::string options = std::string(kPageText) + " " + row.options;
  const std::string plain = Save(row.design, options, "plain.PDF");
  const std::string tested =
      row.embedded ? Save(row.design, options + " --embed-fonts", "embedded.PDF") : plain;

  const RgbImage reference = RenderTitle(Reader::GhostscriptWithSystemFonts, plain, hidden_);
  for (const Reader reader : {Reader::Poppler, Reader::Ghostscript, Reader::MuPdf}) {
    SCOPED_TRACE(Name(reader));
    const RgbImage title = RenderTitle(reader, tested, hidden_);
    const testing::InkMismatch mismatch =
        testing::CompareInk(reference, title, kReach, testing::kDarkFindsInk);
    EXPECT_GT(mismatch.firstInk, 1000) << "the reference draws next to no title";
    if (row.embedded) {
      EXPECT_LE(mismatch.Worse(), kAllowedMismatch) << Describe(mismatch);
    } else if (reader == Reader::Poppler) {
      // Without a font it draws no title at all.
      EXPECT_EQ(mismatch.secondInk, 0) << Describe(mismatch);
    } else if (reader == Reader::Ghostscript) {
      EXPECT_GT(mismatch.Worse(), kAllowedMismatch) << Describe(mismatch);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, ReadersWithoutJapaneseFonts,
                         ::testing::Values(ReadersCase{"Sample", "sample.ORV", "", true},
                                           ReadersCase{"JapaneseNetsAndSuffix", "japanese.ORV",
                                                       "--suffix 試作基板", true},
                                           // Mismatch row: the file without the option, its text
                                           // drawn by whatever font each reader has.
                                           ReadersCase{"NotEmbedded", "sample.ORV", "", false}),
                         ::testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------
// The PDF: an embedded subset, searchable text, a clean file.

TEST_F(EmbedFontsTest, PdfHoldsASearchableSubset) {
  const std::string options = std::string(kPageText) + " --suffix 試作基板";
  const std::string pdf = Save("japanese.ORV", options + " --embed-fonts", "embedded.PDF");
  const std::string plain = Save("japanese.ORV", options, "plain.PDF");

  const CommandResult check = RunCommand("qpdf --check " + Quote(pdf));
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_EQ(check.err, "");

  // One font: a TrueType CIDFont, embedded, a subset (its name tagged), with a ToUnicode map.
  static const std::regex kFontLine(
      "[A-Z]{6}\\+IPAMincho-Identity-H +CID TrueType +Identity-H +yes yes yes +4 +0");
  const CommandResult fonts = RunCommand("pdffonts " + Quote(pdf));
  EXPECT_EQ(fonts.exitCode, 0) << fonts.err;
  const Lines fontLines = LinesOf(fonts.out);
  ASSERT_EQ(fontLines.size(), 3u) << fonts.out;  // a heading, a rule, the font
  EXPECT_TRUE(std::regex_match(fontLines[2], kFontLine)) << fonts.out;

  // pdftotext reads the title and the key's Japanese net names, with no font to draw them.
  const CommandResult text = RunCommand(hidden_.NoFonts() + "pdftotext " + Quote(pdf) + " -");
  EXPECT_EQ(text.exitCode, 0) << text.err;
  for (const char* expected : {"層 :試作基板", "面視：TOP VIEW", "サイズ： 100%", "リセット",
                               "表示灯Ａ", "50 mm (100%)"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
  // Mismatch row: the file without the option names a font it does not hold.
  const Lines plainFonts = LinesOf(RunCommand("pdffonts " + Quote(plain)).out);
  ASSERT_EQ(plainFonts.size(), 3u);
  EXPECT_FALSE(std::regex_match(plainFonts[2], kFontLine)) << plainFonts[2];
}

// ---------------------------------------------------------------------------------------------
// The SVG: the subset as an @font-face data URL, named first by the text.

struct SvgCase {
  const char* name;
  std::string options;
  bool embedded;
};

void PrintTo(const SvgCase& row, std::ostream* out) { *out << row.name; }

class SvgInChromium : public EmbedFontsTest, public ::testing::WithParamInterface<SvgCase> {};

// Chromium, given a Latin font only, draws the title's Japanese glyphs from the subset; the
// PDF's title (pdftoppm, the embedded glyphs) is the reference. rsvg-convert reads no
// @font-face (librsvg 2.54 draws its text through Pango's system fonts only), so it is left to
// the well-formedness check.
TEST_P(SvgInChromium, DrawsTheTitleFromTheSubset) {
  const SvgCase& row = GetParam();
  const std::string options = std::string(kPageText) + " " + row.options;
  const std::string pdf = Save("sample.ORV", options + " --embed-fonts", "page.PDF");
  const std::string svg = Save("sample.ORV", options + " --format svg", "page.svg");
  testing::ExpectSvgReadersAccept(svg);

  const std::string bytes = ReadBytes(svg);
  // The face at the end of the document: its data, base64, checked by hand (a regular
  // expression over the data recurses a character deep in libstdc++, past the stack of a
  // sanitized build).
  const std::string kFaceStart =
      "<style type=\"text/css\">@font-face { font-family: 'IPAMincho-subset'; src: "
      "url(data:font/ttf;base64,";
  const std::string kFaceEnd = ") format('truetype'); }</style>\n</svg>\n";
  const std::size_t faceAt = bytes.rfind(kFaceStart);
  bool face = faceAt != std::string::npos && bytes.ends_with(kFaceEnd);
  if (face) {
    const std::size_t dataAt = faceAt + kFaceStart.size();
    std::string_view data(bytes.data() + dataAt, bytes.size() - kFaceEnd.size() - dataAt);
    int padding = 0;
    while (!data.empty() && data.back() == '=' && padding < 2) {
      data.remove_suffix(1);
      ++padding;
    }
    face = !data.empty() &&
           data.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
               std::string_view::npos;
  }
  EXPECT_EQ(face, row.embedded);
  EXPECT_EQ(
      bytes.find("font-family=\"'IPAMincho-subset', 'Noto Serif CJK JP'") != std::string::npos,
      row.embedded);

  // An A4 page of 842 × 595 points, at kDotsPerInch.
  const std::string picture = folder_.Path("chromium.png");
  const CommandResult run = RunCommand(
      hidden_.LatinOnly() +
      "chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars "
      "--user-data-dir=" +
      Quote(folder_.Path("chromium-profile")) +
      " --force-device-scale-factor=" + std::to_string(kDotsPerInch / 96.0) +
      " --window-size=1123,794 --screenshot=" + Quote(picture) + " " + Quote("file://" + svg));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const RgbImage title = TitleBlock(testing::DecodePng(ReadBytes(picture)));
  const RgbImage reference = RenderTitle(Reader::Poppler, pdf, hidden_);
  const testing::InkMismatch mismatch =
      testing::CompareInk(reference, title, kReach, testing::kDarkFindsInk);
  EXPECT_GT(mismatch.firstInk, 1000) << "the PDF draws next to no title";
  EXPECT_EQ(mismatch.Worse() <= kAllowedMismatch, row.embedded) << Describe(mismatch);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SvgInChromium,
    ::testing::Values(SvgCase{"Embedded", "--embed-fonts", true},
                      // Mismatch row: without the subset, Chromium has no Japanese glyph.
                      SvgCase{"NotEmbedded", "", false}),
    ::testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------
// The viewer's page: its own text's glyphs as an @font-face data URL its policy allows, asked
// for or, since the title block's text is Japanese, unasked where fontconfig finds a font.

struct HtmlCase {
  const char* name;
  bool hideFonts;  // from laytint-plot
  std::string options;
  int exitCode;
  bool embedded;        // the page holds a face whose data is an IPA Mincho of TrueType outlines
  std::string message;  // what laytint-plot says, after "laytint-plot: " (PAGE: the page's
                        // path); empty: nothing
};

void PrintTo(const HtmlCase& row, std::ostream* out) { *out << row.name; }

class HtmlPageFont : public EmbedFontsTest, public ::testing::WithParamInterface<HtmlCase> {};

TEST_P(HtmlPageFont, EmbedsTheSubsetOfItsText) {
  const HtmlCase& row = GetParam();
  const std::string page = folder_.Path("page.html");
  const CommandResult run =
      RunCommand((row.hideFonts ? hidden_.NoFonts() : "") + Quote(LAYTINT_PLOT_EXE) + " -q " +
                 kPageText + " --format html " + row.options + " -o " + Quote(page) + " " +
                 Quote(folder_.Path("sample.ORV")));
  EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
  const std::string message = std::regex_replace(row.message, std::regex("PAGE"), page);
  EXPECT_EQ(run.err, message.empty() ? "" : "laytint-plot: " + message + "\n");
  if (row.exitCode != 0) {
    EXPECT_EQ(folder_.Names(), (Lines{"japanese.ORV", "sample.ORV"}));
    return;
  }
  const std::string bytes = ReadBytes(page);
  EXPECT_NE(bytes.find("font-src data:"), std::string::npos);
  const std::string kFaceStart =
      "@font-face { font-family: 'laytint-page'; src: url(data:font/ttf;base64,";
  const std::size_t faceAt = bytes.find(kFaceStart);
  const std::size_t dataAt = faceAt == std::string::npos ? 0 : faceAt + kFaceStart.size();
  const std::size_t dataEnd = faceAt == std::string::npos ? 0 : bytes.find(')', dataAt);
  std::string family;
  if (dataEnd != std::string::npos && dataEnd > dataAt) {
    // The font as fontconfig reads it from the decoded data.
    WriteBytes(folder_.Path("face.b64"), bytes.substr(dataAt, dataEnd - dataAt));
    const CommandResult decoded = RunCommand("base64 -d " + Quote(folder_.Path("face.b64")) +
                                             " > " + Quote(folder_.Path("face.ttf")));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    const CommandResult scan =
        RunCommand("fc-scan --format '%{family}|%{fontformat}' " + Quote(folder_.Path("face.ttf")));
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    family = scan.out;
  }
  EXPECT_EQ(family.find("IPAMincho") != std::string::npos && family.ends_with("|TrueType"),
            row.embedded)
      << family;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlPageFont,
    ::testing::Values(
        HtmlCase{"AskedFor", false, "--embed-fonts", 0, true, ""},
        HtmlCase{"ANamedFile", true, std::string("--font ") + kIpaMincho, 0, true, ""},
        HtmlCase{"UnaskedForItsJapaneseTitle", false, "", 0, true, ""},
        // Mismatch row: unasked, with no font to be found, the page goes without one.
        HtmlCase{"UnaskedWithoutAFont", true, "", 0, false,
                 "PAGE: the page's Japanese text is drawn in the reader's fonts (none of its own "
                 "embedded): no font to embed: fontconfig has no Japanese font of TrueType "
                 "outlines for 'serif:lang=ja:fontformat=TrueType'"},
        HtmlCase{"AskedForWithoutAFont", true, "--embed-fonts", 1, false,
                 "no font to embed: fontconfig has no Japanese font of TrueType outlines for "
                 "'serif:lang=ja:fontformat=TrueType'; nothing written"}),
    ::testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------
// No font to embed: exit status 1, a message naming what was looked for, no file made.

struct MissingCase {
  const char* name;
  bool hideFonts;
  std::string options;
  int exitCode;
  std::string message;  // after "laytint-plot: "; empty: none
};

void PrintTo(const MissingCase& row, std::ostream* out) { *out << row.name; }

class NoFontToEmbed : public EmbedFontsTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NoFontToEmbed, FailsNamingWhatWasLookedFor) {
  const MissingCase& row = GetParam();
  WriteBytes(folder_.Path("notes.txt"), "not a font\n");
  // A sparse file just under the old bound of 256 MiB, taking no room on the disk: refused by
  // its size alone, before it is read (reading it took that much memory).
  WriteBytes(folder_.Path("huge.ttf"), "");
  std::filesystem::resize_file(folder_.Path("huge.ttf"), std::uintmax_t{255} << 20);
  const std::string options = std::regex_replace(row.options, std::regex("FOLDER"), folder_.Path());
  const CommandResult run =
      RunCommand((row.hideFonts ? hidden_.NoFonts() : "") + Quote(LAYTINT_PLOT_EXE) + " " +
                 options + " --format pdf -o " + Quote(folder_.Path("out.PDF")) + " " +
                 Quote(folder_.Path("sample.ORV")));
  EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
  const std::string message = std::regex_replace(row.message, std::regex("FOLDER"), folder_.Path());
  EXPECT_EQ(run.err, message.empty() ? "" : "laytint-plot: " + message + "\n");
  Lines expected{"huge.ttf", "japanese.ORV", "notes.txt", "sample.ORV"};
  if (row.exitCode == 0) expected.insert(expected.begin() + 3, "out.PDF");
  EXPECT_EQ(folder_.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, NoFontToEmbed,
    ::testing::Values(
        MissingCase{"NoSuchFile", false, "--font /nonexistent", 1,
                    "cannot open font '/nonexistent': No such file or directory"},
        MissingCase{"NoJapaneseFontForFontconfig", true, "--embed-fonts", 1,
                    "no font to embed: fontconfig has no Japanese font of TrueType outlines for "
                    "'serif:lang=ja:fontformat=TrueType'; nothing written"},
        MissingCase{"NotAFont", false, "--font FOLDER/notes.txt", 1,
                    "cannot embed font 'FOLDER/notes.txt': not a font (no glyphs found); nothing "
                    "written"},
        MissingCase{"CffOutlines", false,
                    "--font /usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 1,
                    "cannot embed font '/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc': "
                    "no TrueType outlines (glyf table); a font of CFF outlines (most .otf files) "
                    "cannot be embedded here; nothing written"},
        MissingCase{"AFolder", false, "--font FOLDER", 1,
                    "cannot embed font 'FOLDER': not a regular file; nothing written"},
        MissingCase{"HugeFile", false, "--font FOLDER/huge.ttf", 1,
                    "cannot embed font 'FOLDER/huge.ttf': larger than 64 MiB; no font is near "
                    "that; nothing written"},
        // A font of Latin glyphs alone (fonts-dejavu-core): the title block's Japanese
        // caption would be lost from the page.
        MissingCase{
            "NoJapaneseGlyphs", false, std::string("--font ") + kDejaVuSans, 1,
            std::string("cannot embed font '") + kDejaVuSans +
                "': it has no glyph for 9 characters of the text: '　' (U+3000), 'イ' (U+30A4), "
                "'サ' (U+30B5), 'ズ' (U+30BA), '層' (U+5C64), '横' (U+6A2A), '視' (U+8996), "
                "'面' (U+9762) and 1 more; nothing written"},
        // Mismatch row: the font named, though fontconfig has none, is found and embedded.
        MissingCase{"NamedFontWithoutFontconfig", true, std::string("--font ") + kIpaMincho, 0,
                    ""}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
