#include "pdf/embedded_font_objects.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "util/errors.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Descriptor flags: Symbolic (4), as for every CIDFont: its glyphs lie outside the standard
// Latin character set.
constexpr int kSymbolicFlags = 4;
// The descriptor must give a vertical stem width, which no table of a TrueType font holds;
// readers use it only for fonts they substitute, never for an embedded one.
constexpr int kStemV = 80;
// Width of a CID the /W array leaves out: only .notdef (CID 0), a full em in CJK fonts.
constexpr int kDefaultWidth = 1000;
// Entries in one bfchar block of a CMap: the most a CMap reader must take.
constexpr std::size_t kBfCharBlock = 100;

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

std::string Ref(int object) { return std::to_string(object) + " 0 R"; }

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// `bytes` as zlib's FlateDecode data.
std::string Deflate(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw CompressionError("zlib could not compress the embedded font");
  }
  out.resize(size);
  return out;
}

// A compressed stream object; `extra` goes into its dictionary (/Length1 of a font file).
PdfObjectText StreamObject(int number, const std::string& data, std::string_view extra = {}) {
  const std::string packed = Deflate(data);
  PdfObjectText object{number, {}};
  std::string& out = object.text;
  Line(out, std::to_string(number) + " 0 obj");
  std::string dictionary = "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode";
  if (!extra.empty()) {
    dictionary += ' ';
    dictionary += extra;
  }
  Line(out, dictionary + " >>");
  Line(out, "stream");
  out += packed;
  out += kCrLf;  // the line end before "endstream" is no part of the data
  Line(out, "endstream");
  Line(out, "endobj");
  return object;
}

// The widths of the glyphs drawn, a run of consecutive CIDs to a line: "198 [ 500 ]".
std::string WidthArray(const FontSubset& subset) {
  std::string out;
  Line(out, " /W [");
  const auto& glyphs = subset.glyphs;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::string run = "  " + std::to_string(glyphs[i].id) + " [";
    std::size_t j = i;
    do {
      run += ' ';
      run += std::to_string(glyphs[j].width);
      ++j;
    } while (j < glyphs.size() && glyphs[j].id == glyphs[j - 1].id + 1);
    Line(out, run + " ]");
    i = j;
  }
  Line(out, " ]");
  return out;
}

// The character in UTF-16BE hex: four digits, or a surrogate pair's eight.
std::string Utf16Hex(char32_t character) {
  if (character < 0x10000) return Hex4(character);
  const char32_t offset = character - 0x10000;
  return Hex4(0xD800 + (offset >> 10)) + Hex4(0xDC00 + (offset & 0x3FF));
}

std::string ToUnicodeCMap(const FontSubset& subset) {
  std::string out;
  for (const char* line :
       {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
        "/CMapName /Adobe-Identity-UCS def", "/CMapType 2 def", "1 begincodespacerange",
        "<0000> <FFFF>", "endcodespacerange"}) {
    Line(out, line);
  }
  const auto& glyphs = subset.glyphs;
  for (std::size_t at = 0; at < glyphs.size(); at += kBfCharBlock) {
    const std::size_t end = std::min(glyphs.size(), at + kBfCharBlock);
    Line(out, std::to_string(end - at) + " beginbfchar");
    for (std::size_t i = at; i < end; ++i) {
      std::string entry = "<";
      entry += Hex4(glyphs[i].id);
      entry += "> <";
      entry += Utf16Hex(glyphs[i].character);
      entry += '>';
      Line(out, entry);
    }
    Line(out, "endbfchar");
  }
  for (const char* line :
       {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"}) {
    Line(out, line);
  }
  return out;
}

// Two bytes for each CID up to the largest drawn: its glyph in the subset (0 for the rest).
std::string CidToGidMap(const FontSubset& subset) {
  const std::size_t cids = subset.glyphs.empty() ? 1 : subset.glyphs.back().id + std::size_t{1};
  std::string map(2 * cids, '\0');
  for (const FontSubset::Glyph& glyph : subset.glyphs) {
    map[2 * std::size_t{glyph.id}] = static_cast<char>(glyph.subsetId >> 8);
    map[2 * std::size_t{glyph.id} + 1] = static_cast<char>(glyph.subsetId & 0xFF);
  }
  return map;
}

}  // namespace

std::vector<PdfObjectText> EmbeddedFontObjects(const FontSubset& subset, int first,
                                               int firstStream) {
  const std::string name = "/" + subset.name;
  std::vector<PdfObjectText> objects;

  PdfObjectText& type0 = objects.emplace_back(PdfObjectText{first, {}});
  Line(type0.text, std::to_string(first) + " 0 obj");
  Line(type0.text, "<<");
  Line(type0.text, " /Type /Font");
  Line(type0.text, " /Subtype /Type0");
  Line(type0.text, " /BaseFont " + name + "-Identity-H");
  Line(type0.text, " /Encoding /Identity-H");
  Line(type0.text, " /DescendantFonts [ " + Ref(first + 1) + " ]");
  Line(type0.text, " /ToUnicode " + Ref(firstStream + 1));
  Line(type0.text, ">>");
  Line(type0.text, "endobj");

  PdfObjectText& cidFont = objects.emplace_back(PdfObjectText{first + 1, {}});
  Line(cidFont.text, std::to_string(first + 1) + " 0 obj");
  Line(cidFont.text, "<<");
  Line(cidFont.text, " /Type /Font");
  Line(cidFont.text, " /Subtype /CIDFontType2");
  Line(cidFont.text, " /BaseFont " + name);
  Line(cidFont.text, " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
  Line(cidFont.text, " /FontDescriptor " + Ref(first + 2));
  Line(cidFont.text, " /DW " + std::to_string(kDefaultWidth));
  cidFont.text += WidthArray(subset);
  Line(cidFont.text, " /CIDToGIDMap " + Ref(firstStream + 2));
  Line(cidFont.text, ">>");
  Line(cidFont.text, "endobj");

  PdfObjectText& descriptor = objects.emplace_back(PdfObjectText{first + 2, {}});
  std::string& d = descriptor.text;
  Line(d, std::to_string(first + 2) + " 0 obj");
  Line(d, "<<");
  Line(d, " /Type /FontDescriptor");
  Line(d, " /FontName " + name);
  Line(d, " /Flags " + std::to_string(kSymbolicFlags));
  Line(d, " /FontBBox [ " + std::to_string(subset.box[0]) + " " + std::to_string(subset.box[1]) +
              " " + std::to_string(subset.box[2]) + " " + std::to_string(subset.box[3]) + " ]");
  Line(d, " /ItalicAngle " + FormatNumber(subset.italicAngle));
  Line(d, " /Ascent " + std::to_string(subset.ascent));
  Line(d, " /Descent " + std::to_string(subset.descent));
  Line(d, " /CapHeight " + std::to_string(subset.capHeight));
  Line(d, " /StemV " + std::to_string(kStemV));
  Line(d, " /FontFile2 " + Ref(firstStream));
  Line(d, ">>");
  Line(d, "endobj");

  objects.push_back(
      StreamObject(firstStream, subset.file, "/Length1 " + std::to_string(subset.file.size())));
  objects.push_back(StreamObject(firstStream + 1, ToUnicodeCMap(subset)));
  objects.push_back(StreamObject(firstStream + 2, CidToGidMap(subset)));
  return objects;
}

}  // namespace laytint
