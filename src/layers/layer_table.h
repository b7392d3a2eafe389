#pragma once
// The built-in table of the 64 board layers and the small operations on layer masks.
// Masks are hexadecimal text without leading zeros and are compared as text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

struct LayerEntry {
  std::string_view identifier;  // "TOP1", "SILK1A", "P角度A" (UTF-8)
  std::string_view layerGroup;  // "1" copper, "16" auxiliary
  std::string_view layerMask;   // "80000000" .. "1"
  std::string_view padCode;     // "0".."9"
  int colourIndex;              // ColourPalette key
  int number;                   // 1..64, 0 for the fallback entry
};

// Rows 1..64 in order (index 0 is layer number 1).
const std::array<LayerEntry, 64>& LayerTable();

// Exact, case-sensitive match; an unknown identifier gives the fallback entry
// (group "1", mask "80000000", pad code "9", colour index 0).
LayerEntry LookupLayer(std::string_view identifier);

// "1,80000000" -> 1, "16,1" -> 64; any other text -> 65.
int LayerNumberOf(std::string_view groupCommaMask);
// The same for the group and the mask given apart: ("16", "1") -> 64.
int LayerNumberOf(std::string_view group, std::string_view mask);

// Whether the pad layer word `field27` (a VIA/PAD record's field 27) has the bit that the
// single-bit mask text names. Field 27 is left-padded with "0" to 8 characters and only its
// first 8 are used; a mask that is not one of the 32 single-bit masks gives false.
bool MaskBitSet(std::string_view field27, std::string_view mask);
// The same test in two halves, for a word tested against many masks: MaskBitSet(w, m) is
// (LayerWordBits(w) & MaskBit(m)) != 0. The word's bits (a digit that is no hex digit sets
// none), and the mask's one bit (0 for a text that is not a single-bit mask).
std::uint32_t LayerWordBits(std::string_view field27);
std::uint32_t MaskBit(std::string_view mask);

// "0" -> "0000" ... "f"/"F" -> "1111"; any other byte -> "0000".
std::string_view HexDigitToBits(char c);

// Hexadecimal digits (either case; any other byte counts as 0) to decimal text with one
// leading space, in the drawing's number format: "1a" -> " 26", "" -> " 0".
std::string HexToDecimal(std::string_view hex);

// HexToDecimal read back as a number, as the SSS readers use it.
double HexValue(std::string_view hex);

// The drawing order of a plot: the rows of the layer table that can be chosen for drawing.
// Later layers paint over earlier ones.
extern const std::array<std::string_view, 57> kDrawingOrder;

// Whether the identifier can be chosen for drawing (it is in kDrawingOrder).
bool IsSelectableLayer(std::string_view identifier);

// The chosen identifiers in drawing order, each once; identifiers that cannot be chosen are
// left out. The order in which they were chosen does not count.
template <typename Chosen>
std::vector<std::string> InDrawingOrder(const Chosen& chosen) {
  std::vector<std::string> layers;
  for (const std::string_view identifier : kDrawingOrder) {
    for (const auto& item : chosen) {
      if (std::string_view(item) == identifier) {
        layers.emplace_back(identifier);
        break;
      }
    }
  }
  return layers;
}

// A comma-separated list of identifiers as a command line takes it (spaces and tabs around an
// item ignored, empty items skipped), in drawing order. False, with `bad` set to it, at the
// first identifier that cannot be drawn.
bool ParseLayerList(std::string_view list, std::vector<std::string>& layers, std::string& bad);

}  // namespace laytint
