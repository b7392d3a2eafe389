#include "draw/embedded_font.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace laytint {
namespace {

// The installed IPA Mincho (fonts-ipafont-mincho, from scripts/install-deps.sh): half-width
// Latin glyphs of half an em, the rest a full em.
constexpr const char* kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

TEST(EmbeddedFontTest, EachCharacterIsAGlyphAndWhatTheFontLacksIsNotdef) {
  const std::unique_ptr<EmbeddedFont> font = EmbeddedFont::Load(kIpaMincho);
  // "層", "A", a character IPA Mincho lacks (U+1F600), a byte that is no UTF-8, "A" again.
  const std::vector<std::uint16_t> ids = font->Glyphs(
      "層A\xF0\x9F\x98\x80\xFF"
      "A");
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_NE(ids[0], 0);
  EXPECT_NE(ids[1], 0);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], 0);
  EXPECT_EQ(ids[4], ids[1]);
}

TEST(EmbeddedFontTest, TheSubsetHoldsEveryGlyphDrawnOnAnyThread) {
  const std::unique_ptr<EmbeddedFont> font = EmbeddedFont::Load(kIpaMincho);
  const std::vector<std::string> texts = {"層 :FILE", "面視：TOP VIEW", "サイズ： 100%", "A4 横"};
  std::vector<std::thread> threads;
  for (const std::string& text : texts) {
    threads.emplace_back([&font, text] {
      for (int i = 0; i < 200; ++i) font->Glyphs(text);
    });
  }
  for (std::thread& thread : threads) thread.join();

  const FontSubset subset = font->CutSubset();
  EXPECT_TRUE(std::regex_match(subset.name, std::regex("[A-Z]{6}\\+IPAMincho"))) << subset.name;
  ASSERT_GE(subset.file.size(), 4u);
  EXPECT_EQ(subset.file.substr(0, 4), std::string("\0\1\0\0", 4));  // TrueType outlines
  std::set<char32_t> characters;
  std::set<std::uint16_t> subsetIds;
  for (std::size_t i = 0; i < subset.glyphs.size(); ++i) {
    const FontSubset::Glyph& glyph = subset.glyphs[i];
    if (i > 0) {
      EXPECT_LT(subset.glyphs[i - 1].id, glyph.id);
    }
    EXPECT_NE(glyph.subsetId, 0);
    subsetIds.insert(glyph.subsetId);
    characters.insert(glyph.character);
    EXPECT_EQ(glyph.width, glyph.character < 0x80 ? 500 : 1000)
        << "U+" << std::hex << static_cast<unsigned>(glyph.character);
  }
  EXPECT_EQ(subsetIds.size(), subset.glyphs.size());
  // Each character of the texts, once.
  const std::u32string expected = U"層 :FILE面視：TOPVWサイズ10%A4横";
  EXPECT_EQ(characters, std::set<char32_t>(expected.begin(), expected.end()));
  EXPECT_LT(subset.box[1], 0);  // glyphs reach below the baseline
  EXPECT_GT(subset.box[3], subset.capHeight / 2);
  EXPECT_GT(subset.ascent, 0);
  EXPECT_LT(subset.descent, 0);

  // The tag names the glyphs: the same ones give the same, one more another.
  EXPECT_EQ(font->CutSubset().name, subset.name);
  font->Glyphs("鍵");
  EXPECT_NE(font->CutSubset().name, subset.name);
}

}  // namespace
}  // namespace laytint
