// Cuts the font the save target embeds from a full Japanese font of TrueType outlines, at build
// time: the glyphs of every character a plot's own text draws (the title block's caption, the
// sheet names, the key's and the scale bar's words), of printable ASCII and of a few kana.
// A font of a few kilobytes loads in microseconds, where the full one of 8 MB would cost each
// input more than its whole save; a character the subset lacks (of a suffix or a net name)
// draws .notdef, as one the full font lacks would.
//
//   make_fuzz_font FULL_FONT OUTPUT
#include <cstdio>
#include <memory>
#include <string>

#include "draw/embedded_font.h"
#include "draw/save_files.h"
#include "util/errors.h"

namespace {

// What the plot's text draws besides ASCII: the caption ("層 : … 面視：TOP VIEW サイズ： 100%
// A4 横"), the key ("… N more", "SIG → GND") and the layer P角度A; then a few kana.
constexpr const char* kCharacters =
    "層面視サイズ：　縦横以上角度…→ "
    "あいうえおかきくけこアイウエオカキクケコ配線部品";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_font FULL_FONT OUTPUT\n");
    return 2;
  }
  try {
    const std::unique_ptr<laytint::EmbeddedFont> font = laytint::EmbeddedFont::Load(argv[1]);
    std::string ascii;
    for (char c = ' '; c < 0x7F; ++c) ascii += c;
    font->Glyphs(ascii);
    font->Glyphs(kCharacters);
    const laytint::FontSubset subset = font->CutSubset();
    laytint::DiskSaveFiles files("", argv[2]);
    const std::unique_ptr<laytint::SaveFile> output = files.CreateOutput();
    output->Write(subset.file);
    files.Commit(*output, [] {});
  } catch (const laytint::LaytintError& error) {
    std::fprintf(stderr, "make_fuzz_font: %s\n", error.what());
    return 1;
  }
  return 0;
}
