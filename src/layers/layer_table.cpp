#include "layers/layer_table.h"

#include <algorithm>

#include <cstddef>

#include "util/number_text.h"

namespace laytint {

namespace {

// The number of a group's first row: group "1" holds rows 1..32, group "16" rows 33..64.
constexpr int kGroupOneBase = 0;
constexpr int kGroupSixteenBase = 32;
constexpr int kUnknownLayerNumber = 65;
constexpr int kBitsPerWord = 32;
constexpr std::size_t kWordDigits = 8;  // hexadecimal digits of a 32-bit layer word
// Up to this many hexadecimal digits a value is a whole number below 10^15, which the decimal
// text of HexToDecimal (15 significant digits) holds exactly.
constexpr std::size_t kExactHexDigits = 12;

constexpr LayerEntry kFallback{"", "1", "80000000", "9", 0, 0};

constexpr std::array<LayerEntry, 64> kTable{{
    {"TOP1", "1", "80000000", "1", 4, 1},
    {"TOP2", "1", "40000000", "7", 3, 2},
    {"TOP3", "1", "20000000", "7", 10, 3},
    {"TOP4", "1", "10000000", "7", 5, 4},
    {"TOP5", "1", "8000000", "7", 9, 5},
    {"TOP6", "1", "4000000", "7", 14, 6},
    {"TOP7", "1", "2000000", "7", 20, 7},
    {"TOP8", "1", "1000000", "7", 4, 8},
    {"TOP9", "1", "800000", "7", 3, 9},
    {"TOP10", "1", "400000", "7", 10, 10},
    {"TOP11", "1", "200000", "7", 5, 11},
    {"TOP12", "1", "100000", "7", 9, 12},
    {"TOP13", "1", "80000", "0", -2, 13},
    {"TOP14", "1", "40000", "0", 5, 14},
    {"VDD1", "1", "20000", "8", 6, 15},
    {"VDD2", "1", "10000", "8", 6, 16},
    {"BOT1", "1", "8000", "2", 2, 17},
    {"BOT2", "1", "4000", "7", 27, 18},
    {"BOT3", "1", "2000", "7", 30, 19},
    {"BOT4", "1", "1000", "7", 12, 20},
    {"BOT5", "1", "800", "7", 31, 21},
    {"BOT6", "1", "400", "7", 13, 22},
    {"BOT7", "1", "200", "7", 7, 23},
    {"BOT8", "1", "100", "7", 2, 24},
    {"BOT9", "1", "80", "7", 27, 25},
    {"BOT10", "1", "40", "7", 30, 26},
    {"BOT11", "1", "20", "7", 12, 27},
    {"BOT12", "1", "10", "7", 31, 28},
    {"BOT13", "1", "8", "0", 13, 29},
    {"BOT14", "1", "4", "0", 5, 30},
    {"GND1", "1", "2", "8", 23, 31},
    {"GND2", "1", "1", "8", 23, 32},
    {"SILK1A", "16", "80000000", "0", 1, 33},
    {"SILK2A", "16", "40000000", "0", 3, 34},
    {"REGISTA", "16", "20000000", "3", 26, 35},
    {"SIZEUA", "16", "10000000", "0", 0, 36},
    {"JP1A", "16", "8000000", "0", 21, 37},
    {"STOPUA", "16", "4000000", "0", 26, 38},
    {"DATAA", "16", "2000000", "0", 6, 39},
    {"WORK1A", "16", "1000000", "0", 26, 40},
    {"WORK2A", "16", "800000", "0", 22, 41},
    {"P角度A", "16", "400000", "0", 3, 42},
    {"METALUA", "16", "200000", "5", 7, 43},
    {"HOLEA", "16", "100000", "0", 0, 44},
    {"ERRUA", "16", "80000", "0", 11, 45},
    {"OPT2", "16", "40000", "0", 8, 46},
    {"OPT3", "16", "20000", "0", -2, 47},
    {"OPT4", "16", "10000", "0", 8, 48},
    {"SILK1B", "16", "8000", "0", 31, 49},
    {"SILK2B", "16", "4000", "0", 3, 50},
    {"REGISTB", "16", "2000", "4", 21, 51},
    {"SIZELB", "16", "1000", "0", 9, 52},
    {"JP1B", "16", "800", "0", 13, 53},
    {"STOPLB", "16", "400", "0", 29, 54},
    {"OUTLB", "16", "200", "0", 0, 55},
    {"WORK1B", "16", "100", "0", 29, 56},
    {"WORK2B", "16", "80", "0", 13, 57},
    {"WORK3B", "16", "40", "0", 10, 58},
    {"METALLB", "16", "20", "6", 7, 59},
    {"HCMTB", "16", "10", "0", 0, 60},
    {"ERRLB", "16", "8", "0", 11, 61},
    {"OPT2B", "16", "4", "0", 8, 62},
    {"OPT3B", "16", "2", "0", -2, 63},
    {"RATSB", "16", "1", "0", 8, 64},
}};

// 0..15 for a hexadecimal digit of either case, -1 for any other byte. Works on bytes:
// a byte of a multi-byte character is never a digit.
int HexDigitValue(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// Position 1..32 of the bit that a single-bit mask text names ("80000000" -> 1, "1" -> 32),
// or 0 when the text is not one of the 32 single-bit masks written without leading zeros.
int MaskBitPosition(std::string_view mask) {
  if (mask.empty() || mask.size() > kWordDigits) return 0;
  int lowBit = 0;
  switch (mask.front()) {
    case '1':
      lowBit = 0;
      break;
    case '2':
      lowBit = 1;
      break;
    case '4':
      lowBit = 2;
      break;
    case '8':
      lowBit = 3;
      break;
    default:
      return 0;
  }
  for (std::size_t i = 1; i < mask.size(); ++i) {
    if (mask[i] != '0') return 0;
  }
  const int bit = static_cast<int>(mask.size() - 1) * 4 + lowBit;  // 0 = lowest bit
  return kBitsPerWord - bit;
}

}  // namespace

const std::array<LayerEntry, 64>& LayerTable() { return kTable; }

LayerEntry LookupLayer(std::string_view identifier) {
  for (const LayerEntry& entry : kTable) {
    if (entry.identifier == identifier) return entry;
  }
  return kFallback;
}

// Each group's 32 rows run through the bits from the top one down, so the row follows from
// the group and the mask's bit position; anything else (leading zeros included) is 65.
int LayerNumberOf(std::string_view group, std::string_view mask) {
  int base = 0;
  if (group == "1") {
    base = kGroupOneBase;
  } else if (group == "16") {
    base = kGroupSixteenBase;
  } else {
    return kUnknownLayerNumber;
  }
  const int position = MaskBitPosition(mask);
  return position == 0 ? kUnknownLayerNumber : base + position;
}

int LayerNumberOf(std::string_view groupCommaMask) {
  const std::size_t comma = groupCommaMask.find(',');
  if (comma == std::string_view::npos) return kUnknownLayerNumber;
  return LayerNumberOf(groupCommaMask.substr(0, comma), groupCommaMask.substr(comma + 1));
}

bool MaskBitSet(std::string_view field27, std::string_view mask) {
  return (LayerWordBits(field27) & MaskBit(mask)) != 0;
}

std::uint32_t LayerWordBits(std::string_view field27) {
  // Field 27 is left-padded with "0" to eight digits; only its first eight count.
  const std::size_t padding = field27.size() < kWordDigits ? kWordDigits - field27.size() : 0;
  std::uint32_t bits = 0;
  for (std::size_t i = padding; i < kWordDigits; ++i) {
    const int value = HexDigitValue(field27[i - padding]);
    bits = bits << 4 | static_cast<std::uint32_t>(value > 0 ? value : 0);
  }
  return bits;
}

std::uint32_t MaskBit(std::string_view mask) {
  // Position 1 is the word's first (highest) bit.
  const int position = MaskBitPosition(mask);
  return position == 0 ? 0 : std::uint32_t{1} << (kBitsPerWord - position);
}

std::string_view HexDigitToBits(char c) {
  static constexpr std::string_view kBits[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                                 "0110", "0111", "1000", "1001", "1010", "1011",
                                                 "1100", "1101", "1110", "1111"};
  const int value = HexDigitValue(c);
  return value < 0 ? kBits[0] : kBits[value];
}

std::string HexToDecimal(std::string_view hex) {
  double value = 0;
  double weight = 1;
  for (std::size_t i = hex.size(); i-- > 0;) {
    const int digit = HexDigitValue(hex[i]);
    // A zero digit adds nothing; skipping it keeps a long run of leading zeros from turning
    // an overflowing weight into infinity times zero.
    if (digit > 0) value = value + weight * digit;
    weight = weight * 16;
  }
  std::string text(" ");
  AppendNumber(text, value);
  return text;
}

double HexValue(std::string_view hex) {
  if (hex.size() <= kExactHexDigits) {
    // The value HexToDecimal's text holds, without the text: a digit that is none adds
    // nothing, as there.
    std::uint64_t value = 0;
    for (const char c : hex) {
      const int digit = HexDigitValue(c);
      value = value * 16 + static_cast<std::uint64_t>(digit > 0 ? digit : 0);
    }
    return static_cast<double>(value);
  }
  const std::string text = HexToDecimal(hex);
  return ReadDecimal(std::string_view(text).substr(1));
}

// The rows of the layer table in their order, less ERRUA, OPT2, OPT3, OPT4, ERRLB, OPT2B and
// OPT3B, which cannot be chosen.
const std::array<std::string_view, 57> kDrawingOrder{
    "TOP1",    "TOP2",    "TOP3",   "TOP4",   "TOP5",   "TOP6",   "TOP7",    "TOP8",    "TOP9",
    "TOP10",   "TOP11",   "TOP12",  "TOP13",  "TOP14",  "VDD1",   "VDD2",    "BOT1",    "BOT2",
    "BOT3",    "BOT4",    "BOT5",   "BOT6",   "BOT7",   "BOT8",   "BOT9",    "BOT10",   "BOT11",
    "BOT12",   "BOT13",   "BOT14",  "GND1",   "GND2",   "SILK1A", "SILK2A",  "REGISTA", "SIZEUA",
    "JP1A",    "STOPUA",  "DATAA",  "WORK1A", "WORK2A", "P角度A", "METALUA", "HOLEA",   "SILK1B",
    "SILK2B",  "REGISTB", "SIZELB", "JP1B",   "STOPLB", "OUTLB",  "WORK1B",  "WORK2B",  "WORK3B",
    "METALLB", "HCMTB",   "RATSB",
};

bool IsSelectableLayer(std::string_view identifier) {
  return std::find(kDrawingOrder.begin(), kDrawingOrder.end(), identifier) != kDrawingOrder.end();
}

bool ParseLayerList(std::string_view list, std::vector<std::string>& layers, std::string& bad) {
  const auto trim = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
  };
  std::vector<std::string> chosen;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    std::string item = trim(list.substr(at, comma - at));
    at = comma + 1;
    if (item.empty()) continue;
    if (!IsSelectableLayer(item)) {
      bad = item;
      return false;
    }
    chosen.push_back(std::move(item));
  }
  layers = InDrawingOrder(chosen);
  return true;
}

}  // namespace laytint
