#pragma once
// The VIA/PAD record that DrawPad draws, as the layer pass fills it. Centre in design units,
// sizes in size units of 1/1000 mm (ten design units).
#include <bitset>
#include <cstdint>

namespace laytint {

struct PadContext {
  int topMetalFlag = 0;     // top metal-mask opening (METALUA), from the line before
  int bottomMetalFlag = 0;  // bottom metal-mask opening (METALLB)
  double x = 0, y = 0;                          // fields 5, 6
  double topW = 0, topH = 0;                    // fields 8, 9
  double botW = 0, botH = 0;                    // fields 10, 11
  double topResistW = 0, topResistH = 0;        // fields 13, 14
  double botResistW = 0, botResistH = 0;        // fields 15, 16
  double hole = 0;                              // field 18
  double innerSize = 0;                         // field 19
  double planeClearance = 0;                    // field 20
  double thermalInner = 0, thermalOuter = 0;    // fields 22, 23
  std::bitset<14> flags;                        // field 21, bit 11 always set
  std::uint32_t layerBits = 0;                  // field 27, as LayerWordBits reads it

  bool Bit(int bit) const { return flags.test(static_cast<std::size_t>(bit)); }
};

// Bits of field 21.
inline constexpr int kTopRectBit = 0;
inline constexpr int kTopResistRectBit = 1;
inline constexpr int kBotRectBit = 4;
inline constexpr int kBotResistRectBit = 5;
inline constexpr int kInnerSquareBit = 6;
inline constexpr int kTopPresentBit = 8;
inline constexpr int kTopResistPresentBit = 9;
inline constexpr int kInnerPresentBit = 11;
inline constexpr int kBotPresentBit = 12;
inline constexpr int kBotResistPresentBit = 13;

}  // namespace laytint
