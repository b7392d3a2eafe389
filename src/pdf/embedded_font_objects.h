#pragma once
// The PDF objects of the page font when its glyphs are embedded (--embed-fonts): a Type0 font
// whose text shows two-byte CIDs (Identity-H), the CIDs being the full font's glyph ids; its
// CIDFontType2 with the widths of the glyphs drawn, and the font's descriptor; then three
// streams, FlateDecode-compressed: the subset itself (FontFile2), the ToUnicode CMap that keeps
// the text searchable, and the CIDToGIDMap that leads each CID to its glyph in the subset.
#include <string>
#include <vector>

#include "draw/embedded_font.h"

namespace laytint {

struct PdfObjectText {
  int number = 0;
  std::string text;  // "<number> 0 obj" to "endobj", each line ended by CR LF
};

// Objects `first` (the Type0 font, which the pages' resources name), `first` + 1 (its
// CIDFont), `first` + 2 (the descriptor), then `firstStream` (the font file), `firstStream` + 1
// (ToUnicode) and `firstStream` + 2 (CIDToGIDMap), in this order. Throws LaytintError
// (CompressionError) when zlib fails.
std::vector<PdfObjectText> EmbeddedFontObjects(const FontSubset& subset, int first,
                                               int firstStream);

}  // namespace laytint
