#include "svg/svg_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace laytint {
namespace {

// The character data of the one text element that `text` makes.
std::string TextElementData(std::string_view text) {
  MemoryFile file("out.svg");
  const PageSetup page;
  SvgCanvas canvas(file, page, CanvasStyle{});
  canvas.DrawText(PagePoint{10, 20}, 12, text);
  canvas.Flush();
  const std::string& bytes = file.Bytes();
  const std::string open = "xml:space=\"preserve\">";
  const std::size_t begin = bytes.find(open);
  const std::size_t end = bytes.rfind("</text>");
  EXPECT_NE(begin, std::string::npos) << bytes;
  EXPECT_NE(end, std::string::npos) << bytes;
  if (begin == std::string::npos || end == std::string::npos) return {};
  return bytes.substr(begin + open.size(), end - begin - open.size());
}

// Whatever text the drawing hands over, the SVG holds well-formed UTF-8 of characters that XML
// 1.0 allows: each piece of a broken sequence that Unicode replaces becomes one U+FFFD.
TEST(SvgCanvasText, WhatIsNoUtf8OrNoXmlCharacterBecomesTheReplacementCharacter) {
  constexpr const char* kReplacement = "\xEF\xBF\xBD";
  const std::string r = kReplacement;
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"ShiftJisBytes", "a\x82\xA0z", "a" + r + r + "z"},
      {"SequenceCutShortAtTheEnd", "x\xE8\xA1", "x" + r},
      {"SequenceCutShortByAnAsciiByte", "\xE8\xA1<", r + "&lt;"},
      {"OverlongSlash", "\xC0\xAF", r + r},
      {"Surrogate", "\xED\xA0\x80", r + r + r},
      {"BeyondU10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"NonCharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
      {"ControlCharacterBecomesASpace", "a\x01z\tc", "a z\tc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextElementData(c.text), c.written);
  }
}

}  // namespace
}  // namespace laytint
