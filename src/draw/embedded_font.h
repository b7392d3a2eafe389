#pragma once
// The font a plot's text is drawn in when its glyphs go into the output (--embed-fonts): a
// Japanese font of TrueType outlines, found through fontconfig or named by its file, read with
// HarfBuzz. The text is turned into the font's own glyph ids as it is drawn, and every glyph
// drawn is noted; once all pages are drawn, the documents cut the subset of the noted glyphs
// (HarfBuzz's subsetter) and embed it: the PDF as a CIDFontType2 whose CIDs are the full font's
// glyph ids (a CIDToGIDMap leads each to its glyph in the subset), the SVG as an @font-face.
//
// Widths and metrics are in thousandths of an em, as PDF font dictionaries give them. Text may
// be drawn on several threads at once.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

// What fontconfig is asked for: a Japanese serif (Mincho) face of TrueType outlines, the only
// outlines a CIDFontType2 can embed (Noto CJK, whose outlines are CFF, is passed over).
inline constexpr std::string_view kEmbeddedFontPattern = "serif:lang=ja:fontformat=TrueType";

// The glyphs noted, cut out of the font.
struct FontSubset {
  struct Glyph {
    std::uint16_t id = 0;        // in the full font: the CID the PDF's text shows
    std::uint16_t subsetId = 0;  // in the subset
    int width = 0;               // advance
    char32_t character = 0;      // what it stands for (the smallest code of those drawn with it)
  };
  // "ABCDEF+IPAMincho": a tag of six capitals made from the glyphs (another subset of the font
  // has another tag), '+', the font's PostScript name.
  std::string name;
  std::string file;  // the subset, a TrueType font file
  // The glyphs in the order of `id`; .notdef (id 0) is in every subset but not listed.
  std::vector<Glyph> glyphs;
  int ascent = 0;
  int descent = 0;  // below the baseline: negative
  int capHeight = 0;
  double italicAngle = 0;  // degrees, counter-clockwise from upright
  // Left, bottom, right, top of all glyphs of the subset.
  std::array<int, 4> box{};
};

class EmbeddedFont {
 public:
  // The font of `file`, or, when `file` is empty, the first that fontconfig offers for
  // kEmbeddedFontPattern that covers Japanese and has TrueType outlines (of a collection, the
  // face fontconfig names). Throws LaytintError: FontNotFoundError, CannotOpenFontError (with
  // the system's error), FontNotUsableError (no font, or no TrueType outlines).
  static std::unique_ptr<EmbeddedFont> Load(const std::string& file);
  ~EmbeddedFont();
  EmbeddedFont(const EmbeddedFont&) = delete;
  EmbeddedFont& operator=(const EmbeddedFont&) = delete;

  // The glyph ids that draw `utf8`, one for each character, noted as drawn. A character the
  // font lacks (or a broken sequence) gives 0, .notdef, which readers draw as an empty box or
  // nothing; the characters lacked are noted too, and CutSubset refuses them.
  std::vector<std::uint16_t> Glyphs(std::string_view utf8);

  // The family name an SVG's @font-face gives the subset, made of the PostScript name's
  // letters, digits and "-", so that it is safe in CSS and XML alike.
  std::string SvgFamily() const;
  const std::string& Path() const { return path_; }

  // The subset of every glyph noted until now, with the full font's character map for those
  // characters (an SVG's reader finds the glyphs through it). Throws LaytintError when a
  // character drawn has no glyph in the font (FontLacksCharactersError) or HarfBuzz cannot cut
  // the subset.
  FontSubset CutSubset() const;

 private:
  struct Face;
  EmbeddedFont(std::string path, std::string bytes, unsigned faceIndex);

  std::string path_;
  std::unique_ptr<Face> face_;
  std::string postScriptName_;
  mutable std::mutex mutex_;  // guards what is noted
  std::set<char32_t> characters_;
  std::set<char32_t> lacking_;                // drawn, but without a glyph in the font
  std::map<std::uint16_t, char32_t> glyphs_;  // noted glyph id: the smallest character drawn
};

}  // namespace laytint
