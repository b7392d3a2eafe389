// laytint-gen-design: writes a synthetic design data file (.ORV) of about the requested size,
// for benchmarks and soak runs. The same size, seed and options always give the same bytes.
//
// The board is 300 mm by 200 mm (3,000,000 by 2,000,000 design units of 1/10000 mm) on a
// six-layer stack (TOP1, TOP2, VDD1, GND1, BOT2, BOT1). Components are placed in raster order
// over the board, over and over until the size is reached; each brings its pads with their TMP
// lines, tracks and vias, silk, resist and metal-mask shapes, arcs and sometimes drilled holes.
// "#RATS" is followed by rats lines between nearby components, then "#NETCFG" ... "#END".
//
// Two mixes of components: "tracks" (the default) routes most pins out over the outer and inner
// layers, so lines are the most common record; "pads" places ball grids, through-hole rows,
// via-fanned chips, via stitching and drilled holes, so that VIA and PAD records and SSS holes
// dominate and tracks are few. Each pad, via and hole is drawn on many layers (lands, resist,
// inner lands, plane thermals and clearances), which is what a pad-heavy design costs.
//
// Standalone on purpose: it shares no code with the reader it feeds, so a fault in one does
// not hide in the other.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Layers: the identifiers, groups and masks of the 64 board layers.

struct LayerRow {
  // Looked up through Row; LayerNumber matches --few-layer values against it, and the records
  // themselves carry only the group's type number and the mask.
  std::string_view identifier;
  int group;  // 1 copper, 16 auxiliary
  // Written as the layer field of LINE, ARC and SOP records; copper and auxiliary layers share the
  // same 32 masks, so the type number from group is what tells them apart.
  std::string_view mask;
};

// Indexed by (layer number - 1) % 32. Layer 1 (TOP1) and layer 33 (SILK1A) both get "80000000",
// and layers 32 and 64 both get "1".
constexpr std::array<std::string_view, 32> kMasks = {
    "80000000", "40000000", "20000000", "10000000", "8000000", "4000000", "2000000", "1000000",
    "800000",   "400000",   "200000",   "100000",   "80000",   "40000",   "20000",   "10000",
    "8000",     "4000",     "2000",     "1000",     "800",     "400",     "200",     "100",
    "80",       "40",       "20",       "10",       "8",       "4",       "2",       "1"};

// Position i holds layer number i + 1; the first 32 are copper (group 1) and the rest auxiliary.
// The Layer enum, LayerNumber and Row all depend on this order, so entries must not be moved or
// inserted.
constexpr std::array<std::string_view, 64> kLayerNames = {
    "TOP1",   "TOP2",   "TOP3",    "TOP4",   "TOP5",  "TOP6",   "TOP7",  "TOP8",
    "TOP9",   "TOP10",  "TOP11",   "TOP12",  "TOP13", "TOP14",  "VDD1",  "VDD2",
    "BOT1",   "BOT2",   "BOT3",    "BOT4",   "BOT5",  "BOT6",   "BOT7",  "BOT8",
    "BOT9",   "BOT10",  "BOT11",   "BOT12",  "BOT13", "BOT14",  "GND1",  "GND2",
    "SILK1A", "SILK2A", "REGISTA", "SIZEUA", "JP1A",  "STOPUA", "DATAA", "WORK1A",
    "WORK2A", "P角度A", "METALUA", "HOLEA",  "ERRUA", "OPT2",   "OPT3",  "OPT4",
    "SILK1B", "SILK2B", "REGISTB", "SIZELB", "JP1B",  "STOPLB", "OUTLB", "WORK1B",
    "WORK2B", "WORK3B", "METALLB", "HCMTB",  "ERRLB", "OPT2B",  "OPT3B", "RATSB"};

// Layer numbers 1..64 as in the layer table; 0 is "no layer".
int LayerNumber(std::string_view identifier) {
  // Linear search with an exact, case-sensitive match, so "top1" gives 0; ParseOptions uses that 0
  // to reject an unknown --few-layer.
  for (std::size_t i = 0; i < kLayerNames.size(); ++i) {
    if (kLayerNames[i] == identifier) return static_cast<int>(i) + 1;
  }
  return 0;
}

LayerRow Row(int number) {
  // Precondition: number is 1..64, as every Layer value and every non-zero LayerNumber result is.
  // Row(33), for example, gives SILK1A, group 16 and kMasks[0].
  const auto i = static_cast<std::size_t>(number - 1);
  return {kLayerNames[i], number <= 32 ? 1 : 16, kMasks[i % 32]};
}

// The layers this generator draws on, by their numbers.
enum Layer : int {
  // Each value is the name's position in kLayerNames plus one: kVdd1 = 15 for "VDD1" at index 14,
  // kRatsB = 64 for the last entry. Change a value only together with the table.
  kTop1 = 1,
  kTop2 = 2,
  kVdd1 = 15,
  kBot1 = 17,
  kBot2 = 18,
  kGnd1 = 31,
  kSilk1A = 33,
  kSilk2A = 34,
  kRegistA = 35,
  kSizeUA = 36,
  kJp1A = 37,
  kStopUA = 38,
  kDataA = 39,
  kWork1A = 40,
  kWork2A = 41,
  kAngleA = 42,
  kMetalUA = 43,
  kHoleA = 44,
  kSilk1B = 49,
  kRegistB = 51,
  kSizeLB = 52,
  kStopLB = 54,
  kOutLB = 55,
  kWork1B = 56,
  kWork3B = 58,
  kMetalLB = 59,
  kHcmtB = 60,
  kRatsB = 64
};

// ---------------------------------------------------------------------------------------------
// Randomness: splitmix64, the same sequence on every platform (std:: distributions are not).

class Random {
 public:
  // The seed becomes the starting state as given. Board, Writer and main's rats section all draw
  // from one instance, so adding, removing or reordering a single draw changes every byte that
  // follows it.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // Each call advances the state by a fixed step and scrambles it; the result depends only on
    // the seed and how many calls came before.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // lo..hi inclusive.
  std::int64_t Range(std::int64_t lo, std::int64_t hi) {
    // Draws exactly one value: Range(4, 10) gives 4 + Next() % 7, and Range(-250000, 250000) has a
    // span of 500001. Percent below also takes one draw, so Percent(30) is true for residues
    // 0..29, Percent(0) is never true and Percent(100) always is.
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(Next() % span);
  }
  // True with probability percent / 100.
  bool Percent(int percent) { return static_cast<int>(Next() % 100) < percent; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    // One draw, index Next() % N; Chip uses it for its size table.
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  // A throwaway generator seeded from both values yields a hash of (a, b) without touching any
  // shared stream. PlaceComponent and the net-section seed rely on this: they can be evaluated at
  // any time, and as often as needed, with the same result.
  Random r(a * 0x2545f4914f6cdd1dULL ^ b);
  return r.Next();
}

// ---------------------------------------------------------------------------------------------
// Output: one large buffer, numbers through std::to_chars, CR LF line ends.

class Output {
 public:
  // Starts with a 1 MiB buffer; nothing reaches the file until the buffer fills or Finish is
  // called.
  explicit Output(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

  void Put(std::string_view text) {
    // Reserve may flush first, so the copy always has room. Text longer than the whole buffer,
    // such as a large net section, grows the buffer instead.
    Reserve(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Char(char c) {
    Reserve(1);
    buffer_[used_++] = c;
  }
  void Int(std::int64_t value) {
    // 24 bytes covers the longest int64 in decimal, 20 characters with the sign, so to_chars
    // always has room.
    Reserve(24);
    auto res = std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value);
    used_ = static_cast<std::size_t>(res.ptr - buffer_.data());
  }
  // Lower-case hexadecimal without leading zeros.
  void Hex(std::uint64_t value) {
    // A uint64 needs at most 16 hex digits. Negative values must go through SignedHex first.
    Reserve(24);
    auto res = std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value, 16);
    used_ = static_cast<std::size_t>(res.ptr - buffer_.data());
  }
  void Field(std::int64_t value) {
    Char(' ');
    Int(value);
  }
  void Field(std::string_view text) {
    Char(' ');
    Put(text);
  }
  // Every line ends in CR LF whatever the platform; main opens the file in binary mode so the ends
  // are not translated.
  void EndLine() { Put("\r\n"); }
  void Line(std::string_view text) {
    Put(text);
    EndLine();
  }

  // Bytes produced so far, buffered or not. main compares it with its size marks after every
  // component and every rats line.
  std::uint64_t Total() const { return flushed_ + used_; }

  // Returns false if any earlier fwrite was short or the final fflush fails. It does not close the
  // file.
  bool Finish() {
    Flush();
    return !failed_ && std::fflush(file_) == 0;
  }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  void Reserve(std::size_t n) {
    // A flush empties the buffer when n does not fit; a request larger than the whole buffer then
    // grows it. After Reserve, at least n bytes are free.
    if (used_ + n > buffer_.size()) Flush();
    if (n > buffer_.size()) buffer_.resize(n);
  }
  void Flush() {
    if (used_ == 0) return;
    // A short write only sets failed_. The bytes still count in flushed_, so Total keeps rising,
    // main's size loops still end, and Finish reports the failure.
    if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
    flushed_ += used_;
    used_ = 0;
  }

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
  bool failed_ = false;
};

// ---------------------------------------------------------------------------------------------
// Records.

// A negative SSS value as the design system writes it: readers subtract 4294967295.
std::uint64_t SignedHex(std::int64_t value) {
  // With 4294967295 as the base, -99 becomes 4294967196 (hex ffffff9c) and -20000 becomes
  // 4294947295 (ffffb1df); subtracting 4294967295 gives back -99 and -20000.
  return value >= 0 ? static_cast<std::uint64_t>(value)
                    : static_cast<std::uint64_t>(4294967295LL + value);
}

// Everything one VIA or PAD record says about a pad stack. SmdStack, ThroughStack and ViaStack
// fill it, and Writer::Pad writes its fields in a fixed order. Fields left at zero are written as
// 0, such as the drill of a surface pad.
struct PadStack {
  // Selects the "VIA 2" record head instead of "PAD 1".
  bool via = false;
  std::int64_t topW = 0, topH = 0, botW = 0, botH = 0;  // 1/1000 mm
  std::int64_t topResW = 0, topResH = 0, botResW = 0, botResH = 0;
  std::int64_t drill = 0, inner = 0, clearance = 0, thermalIn = 0, thermalOut = 0;
  std::int64_t flags = 0;
  // The last field of the record; the defaults match a top-side surface pad.
  std::string_view layerWord = "80000000";
  // Written on the TMP line that precedes the record.
  std::string_view tmp = "ffff8000";
};

// Field 21 bits.
constexpr std::int64_t kTopRect = 1, kTopResRect = 2, kBotRect = 16, kBotResRect = 32,
                       kInnerSquare = 64, kTopOn = 256, kTopResOn = 512, kBotOn = 4096,
                       kBotResOn = 8192;

class Writer {
 public:
  // Writer shares the Random with Board, so the type number it draws for each LINE and ARC is part
  // of the reproducible stream.
  Writer(Output& out, Random& random, int fewLayer)
      : out_(out), random_(random), fewLayer_(fewLayer) {}

  // Records meant for the sparse layer go to a neighbour of its group instead.
  int Redirect(int layer) const {
    // A fewLayer_ of 0 means no sparse layer, and since no layer is numbered 0, every record
    // passes through. Otherwise a copper layer goes to TOP1 (to BOT1 when TOP1 itself is sparse),
    // and an auxiliary layer goes to SILK1A (to SILK1B when SILK1A is sparse). With --few-layer
    // VDD1, for example, the plane borders land on TOP1.
    if (layer != fewLayer_) return layer;
    if (layer <= 32) return layer == kTop1 ? kBot1 : kTop1;
    return layer == kSilk1A ? kSilk1B : kSilk1A;
  }

  std::string_view TypeNumber(int group) {
    // One draw per call. Of the 20 residues, 16 give the plain type (1 or 16), 2 give 3 or 18, and
    // 2 give 33 or 48.
    const auto roll = random_.Next() % 20;
    if (group == 1) return roll < 16 ? "1" : roll < 18 ? "3" : "33";
    return roll < 16 ? "16" : roll < 18 ? "18" : "48";
  }

  void Line(int layer, std::int64_t net, std::int64_t width, std::int64_t x1, std::int64_t y1,
            std::int64_t x2, std::int64_t y2, bool style8 = false, bool exact = false) {
    // exact skips Redirect; only main's sparse-layer records set it, so they are the only records
    // that reach fewLayer_. Field order: type, two style words, net, mask, width, 0, then both end
    // points.
    const LayerRow row = Row(exact ? layer : Redirect(layer));
    out_.Put("LINE");
    out_.Field(TypeNumber(row.group));
    out_.Put(style8 ? " 8 8" : " 0 0");
    out_.Field(net);
    out_.Field(row.mask);
    out_.Field(width);
    out_.Put(" 0");
    out_.Field(x1);
    out_.Field(y1);
    out_.Field(x2);
    out_.Field(y2);
    out_.EndLine();
  }

  void Arc(int layer, std::int64_t net, std::int64_t width, std::int64_t xs, std::int64_t ys,
           std::int64_t xc, std::int64_t yc, std::int64_t xe, std::int64_t ye) {
    // Three points, in this order: start, centre, end. An arc whose three points are equal is a
    // dot, as the silk pin markers use.
    const LayerRow row = Row(Redirect(layer));
    out_.Put("ARC");
    out_.Field(TypeNumber(row.group));
    out_.Put(" 0 0");
    out_.Field(net);
    out_.Field(row.mask);
    out_.Field(width);
    out_.Put(" 0");
    out_.Field(xs);
    out_.Field(ys);
    out_.Field(xc);
    out_.Field(yc);
    out_.Field(xe);
    out_.Field(ye);
    out_.EndLine();
  }

  // Axis-parallel rectangle; only types 1 and 16 exist.
  void Sop(int layer, std::int64_t net, std::int64_t x1, std::int64_t y1, std::int64_t x2,
           std::int64_t y2) {
    // Draws nothing from the random stream, unlike Line and Arc, because the group fixes the type.
    const LayerRow row = Row(Redirect(layer));
    out_.Put(row.group == 1 ? "SOP 1 0 0" : "SOP 16 0 0");
    out_.Field(net);
    out_.Field(row.mask);
    out_.Put(" 0 0");
    out_.Field(x1);
    out_.Field(y1);
    out_.Field(x2);
    out_.Field(y2);
    out_.EndLine();
  }

  // The TMP line and the VIA or PAD record of one pad stack (28 fields).
  void Pad(const PadStack& p, std::int64_t net, std::int64_t x, std::int64_t y, int pin,
           int component) {
    // Every stack is two lines: the TMP line, then the record. The record holds the two-word head,
    // pin, component, net, x, y, then 0, four land sizes, 0, four resist sizes, 0, drill, inner,
    // clearance, flags, two thermals, three zeros and the layer word. Free vias pass pin and
    // component 0.
    out_.Put("TMP 0");
    out_.Field(p.tmp);
    out_.EndLine();
    out_.Put(p.via ? "VIA 2" : "PAD 1");
    out_.Field(pin);
    out_.Field(component);
    out_.Field(net);
    out_.Field(x);
    out_.Field(y);
    out_.Put(" 0");
    out_.Field(p.topW);
    out_.Field(p.topH);
    out_.Field(p.botW);
    out_.Field(p.botH);
    out_.Put(" 0");
    out_.Field(p.topResW);
    out_.Field(p.topResH);
    out_.Field(p.botResW);
    out_.Field(p.botResH);
    out_.Put(" 0");
    out_.Field(p.drill);
    out_.Field(p.inner);
    out_.Field(p.clearance);
    out_.Field(p.flags);
    out_.Field(p.thermalIn);
    out_.Field(p.thermalOut);
    out_.Put(" 0 0 0");
    out_.Field(p.layerWord);
    out_.EndLine();
  }

  // A drilled hole; every number hexadecimal. dx = dy = 0 or shape "0": round.
  void Sss(std::string_view code, std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy,
           std::int64_t diameter, std::int64_t resist, std::int64_t plane, bool slot) {
    // x, y, diameter and plane are written as plain unsigned hex and must not be negative; dx, dy
    // and resist go through SignedHex. The slot flag ends the line as 1 or 0.
    out_.Put("SSS 1 0");
    out_.Field(code);
    out_.Char(' ');
    out_.Hex(static_cast<std::uint64_t>(x));
    out_.Char(' ');
    out_.Hex(static_cast<std::uint64_t>(y));
    out_.Put(" 0 0 ");
    out_.Hex(SignedHex(dx));
    out_.Char(' ');
    out_.Hex(SignedHex(dy));
    out_.Char(' ');
    out_.Hex(static_cast<std::uint64_t>(diameter));
    out_.Put(" 0 ");
    out_.Hex(SignedHex(resist));
    out_.Char(' ');
    out_.Hex(static_cast<std::uint64_t>(plane));
    out_.Put(slot ? " 1" : " 0");
    out_.EndLine();
  }

  Output& out() { return out_; }

 private:
  Output& out_;
  Random& random_;
  int fewLayer_;
};

// ---------------------------------------------------------------------------------------------
// The board.

constexpr std::int64_t kBoardX0 = 50000;  // 5 mm from the origin
constexpr std::int64_t kBoardY0 = 50000;
constexpr std::int64_t kBoardW = 3000000;  // 300 mm
constexpr std::int64_t kBoardH = 2000000;  // 200 mm
// Band along each edge that the placement raster leaves out (6 mm).
constexpr std::int64_t kMargin = 60000;
constexpr std::int64_t kCell = 90000;  // placement raster, 9 mm
// (3000000 - 120000) / 90000 gives 32 columns, and (2000000 - 120000) / 90000 truncates to 20
// rows, so PlaceComponent has 640 cells before it wraps.
constexpr std::int64_t kColumns = (kBoardW - 2 * kMargin) / kCell;
constexpr std::int64_t kRows = (kBoardH - 2 * kMargin) / kCell;

// Nets 1..4 are the power nets. NetSection names them GND, +3V3, +5V and VBAT in this order with
// class POWER, and SignalNet never returns them.
constexpr std::int64_t kNetGnd = 1, kNetVcc = 2, kNet5V = 3, kNetVbat = 4;

// Chosen by --mix; Component branches on it once per component.
enum class ComponentMix { kTracks, kPads };

std::int64_t ClampX(std::int64_t x) {
  // Keeps a point at least 2 mm (20000 units) inside the board edge: x in 70000..3030000, y in
  // 70000..2030000.
  return std::clamp(x, kBoardX0 + 20000, kBoardX0 + kBoardW - 20000);
}
std::int64_t ClampY(std::int64_t y) {
  return std::clamp(y, kBoardY0 + 20000, kBoardY0 + kBoardH - 20000);
}

struct Placement {
  std::int64_t x, y;
};

// Where component k sits: raster cell k (wrapping over the board), jittered by a hash of k.
Placement PlaceComponent(std::uint64_t seed, std::uint64_t k) {
  // Depends only on seed and k, never on the shared Random, so main can recompute any component's
  // centre for sparse-layer and rats records. k = 673 gives cell 33, column 1, row 1, and centre
  // (245000 + jx, 245000 + jy), with jx and jy in -20000..20000 taken from different bits of the
  // hash.
  const auto cells = static_cast<std::uint64_t>(kColumns * kRows);
  const auto cell = k % cells;
  const auto h = Mix(seed, k);
  const auto col = static_cast<std::int64_t>(cell % static_cast<std::uint64_t>(kColumns));
  const auto row = static_cast<std::int64_t>(cell / static_cast<std::uint64_t>(kColumns));
  const auto jx = static_cast<std::int64_t>(h % 40001) - 20000;
  const auto jy = static_cast<std::int64_t>((h >> 20) % 40001) - 20000;
  // The farthest centre, column 31 and row 19, lies at most at (2965000, 1885000), inside the
  // board.
  return {kBoardX0 + kMargin + col * kCell + kCell / 2 + jx,
          kBoardY0 + kMargin + row * kCell + kCell / 2 + jy};
}

class Board {
 public:
  // Writes components through the Writer and draws from the same Random. count_ numbers the
  // components and feeds both their placement and their component numbers.
  Board(Writer& w, Random& random, std::uint64_t seed, std::int64_t nets, ComponentMix mix)
      : w_(w), r_(random), seed_(seed), nets_(nets), mix_(mix) {}

  // main makes nets_ at least 12, so signal nets are 5..nets_; with the default 10 MiB that is
  // 5..524.
  std::int64_t SignalNet() { return r_.Range(std::min<std::int64_t>(5, nets_), nets_); }
  // Nets 2..4: +3V3, +5V or VBAT, never GND.
  std::int64_t PowerNet() { return r_.Range(kNetVcc, std::min<std::int64_t>(kNetVbat, nets_)); }

  void Outline() {
    const std::int64_t r = 30000;  // corner radius 3 mm
    const std::int64_t x0 = kBoardX0, y0 = kBoardY0, x1 = kBoardX0 + kBoardW,
                       y1 = kBoardY0 + kBoardH;
    // Four straight edges and four corner arcs form one closed loop, each arc starting where the
    // previous line ends. The corner at (x1, y0), for example, runs from (x1 - r, y0) round the
    // centre (x1 - r, y0 + r) to (x1, y0 + r).
    w_.Line(kOutLB, 0, 2000, x0 + r, y0, x1 - r, y0);
    w_.Arc(kOutLB, 0, 2000, x1 - r, y0, x1 - r, y0 + r, x1, y0 + r);
    w_.Line(kOutLB, 0, 2000, x1, y0 + r, x1, y1 - r);
    w_.Arc(kOutLB, 0, 2000, x1, y1 - r, x1 - r, y1 - r, x1 - r, y1);
    w_.Line(kOutLB, 0, 2000, x1 - r, y1, x0 + r, y1);
    w_.Arc(kOutLB, 0, 2000, x0 + r, y1, x0 + r, y1 - r, x0, y1 - r);
    w_.Line(kOutLB, 0, 2000, x0, y1 - r, x0, y0 + r);
    w_.Arc(kOutLB, 0, 2000, x0, y0 + r, x0 + r, y0 + r, x0 + r, y0);
    // Dimension lines, drawn thin whatever their width (style 8/8).
    w_.Line(kSizeUA, 0, 1500, x0, y0 - 30000, x1, y0 - 30000, true);
    w_.Line(kSizeUA, 0, 1500, x0 - 30000, y0, x0 - 30000, y1, true);
    w_.Line(kSizeLB, 0, 1500, x0, y1 + 30000, x1, y1 + 30000, true);
  }

  // Plane borders and splits on VDD1 and GND1.
  void Planes() {
    // A border 1.5 mm inside the board edge, 10000 wide, on each plane layer: GND1 on net 1, VDD1
    // on net 2. Like any Line, these draw type numbers from the shared stream.
    const std::int64_t in = 15000;
    for (int layer : {kVdd1, kGnd1}) {
      const std::int64_t net = layer == kGnd1 ? kNetGnd : kNetVcc;
      const std::int64_t x0 = kBoardX0 + in, y0 = kBoardY0 + in;
      const std::int64_t x1 = kBoardX0 + kBoardW - in, y1 = kBoardY0 + kBoardH - in;
      w_.Line(layer, net, 10000, x0, y0, x1, y0);
      w_.Line(layer, net, 10000, x1, y0, x1, y1);
      w_.Line(layer, net, 10000, x1, y1, x0, y1);
      w_.Line(layer, net, 10000, x0, y1, x0, y0);
    }
    PlaneSplit();
  }

  void PlaneSplit() {
    // An L on net +5V from the border edge at y0 + 15000 up to a random point at least 30 mm from
    // the board edges, then right to the border's right edge. The point is drawn anew on each
    // call, and Component calls this again after every 400th component.
    const std::int64_t x = kBoardX0 + r_.Range(300000, kBoardW - 300000);
    const std::int64_t y = kBoardY0 + r_.Range(300000, kBoardH - 300000);
    w_.Line(kVdd1, kNet5V, 8000, x, kBoardY0 + 15000, x, y);
    w_.Line(kVdd1, kNet5V, 8000, x, y, kBoardX0 + kBoardW - 15000, y);
  }

  // Mounting holes and a connector slot, written before "#DATA".
  void HeaderHoles() {
    // Sss draws no random numbers, so these header holes add nothing to the stream. The four M3
    // holes sit 4 mm in from each corner, with a plane value 1 mm larger than the hole.
    const std::int64_t d = 32000;  // M3, 3.2 mm
    const std::int64_t e = 40000;
    const std::array<Placement, 4> corners = {{{kBoardX0 + e, kBoardY0 + e},
                                               {kBoardX0 + kBoardW - e, kBoardY0 + e},
                                               {kBoardX0 + kBoardW - e, kBoardY0 + kBoardH - e},
                                               {kBoardX0 + e, kBoardY0 + kBoardH - e}}};
    for (const auto& c : corners) w_.Sss("124", c.x, c.y, 0, 0, d, 2000, d + 10000, false);
    // The two connector holes carry negative values, -20000 as dx here and -99 as resist below,
    // which SignedHex turns into large hex numbers.
    w_.Sss("20324", kBoardX0 + kBoardW / 2, kBoardY0 + 30000, -20000, 0, 12000, 1000, 22000, true);
    w_.Sss("2324", kBoardX0 + kBoardW / 2 + 200000, kBoardY0 + 30000, 0, 15000, 10000, -99, 20000,
           true);
    w_.Sss("4", kBoardX0 + 100000, kBoardY0 + 100000, 0, 0, 5000, 0, 0, false);  // not read
  }

  // One component with everything that comes with it.
  void Component() {
    // Draw order is fixed: placement needs none, then kind, then bottom, then the body's own
    // draws. bottom is drawn even for bodies that ignore it. Tracks mix: kind 0..44 chip (45 %),
    // 45..69 SOIC (25 %), 70..79 QFP (10 %), 80..91 header (12 %), 92..99 via field (8 %).
    const Placement at = PlaceComponent(seed_, count_);
    const int kind = static_cast<int>(r_.Next() % 100);
    const bool bottom = r_.Percent(20);
    if (mix_ == ComponentMix::kPads) {
      PadComponent(at, kind, bottom);
    } else if (kind < 45) {
      Chip(at, bottom);
    } else if (kind < 70) {
      Soic(at, bottom);
    } else if (kind < 80) {
      Qfp(at);
    } else if (kind < 92) {
      Header(at);
    } else {
      ViaField(at);
    }
    // count_ still holds this component's index here, because it rises only at the end; every body
    // and Extras see the same number.
    if (r_.Percent(8)) Extras(at, bottom);
    // Counts 399, 799 and so on add one more plane split per 400 components.
    if (count_ % 400 == 399) PlaneSplit();
    ++count_;
  }

  // main needs at least one component before the rats section, which takes random values modulo
  // this count.
  std::uint64_t Components() const { return count_; }

 private:
  PadStack SmdStack(bool bottom, std::int64_t w, std::int64_t h, bool rect) {
    // The resist opening is 100 larger each way: 900 by 950 gives 1000 by 1050. A top pad fills
    // only the top fields and flags, a bottom pad only the bottom ones, and the tmp draw happens
    // on either side.
    PadStack p;
    if (!bottom) {
      p.topW = w, p.topH = h, p.topResW = w + 100, p.topResH = h + 100;
      p.flags = kTopOn | kTopResOn | (rect ? kTopRect | kTopResRect : 0);
      p.layerWord = "80000000";
      p.tmp = r_.Percent(90) ? "ffff8000" : "ffff0000";  // a few pads without paste
    } else {
      p.botW = w, p.botH = h, p.botResW = w + 100, p.botResH = h + 100;
      p.flags = kBotOn | kBotResOn | (rect ? kBotRect | kBotResRect : 0);
      p.layerWord = "8000";
      p.tmp = r_.Percent(90) ? "4000" : "0";
    }
    return p;
  }

  PadStack ThroughStack(std::int64_t size, std::int64_t drill, bool square, std::int64_t net) {
    // The same land goes on top, bottom and inner layers. Resist is 150 larger, the inner thermal
    // is drill + 300 and the outer thermal is size + 300: size 1700 with drill 1000 gives resist
    // 1850 and thermals 1300 and 2000. square adds every rectangle flag plus the inner square flag
    // and marks pin 1. The tmp roll uses residues 0..5, 6..7, 8 and 9.
    PadStack p;
    p.topW = p.topH = p.botW = p.botH = p.inner = size;
    p.topResW = p.topResH = p.botResW = p.botResH = size + 150;
    p.drill = drill;
    p.clearance = 500;
    p.thermalIn = drill + 300;
    p.thermalOut = size + 300;
    p.flags = kTopOn | kTopResOn | kBotOn | kBotResOn;
    if (square) p.flags |= kTopRect | kTopResRect | kBotRect | kBotResRect | kInnerSquare;
    p.layerWord = net == kNetGnd ? "c000c002" : net == kNetVcc ? "c002c000" : "c000c000";
    const auto roll = r_.Next() % 10;
    p.tmp = roll < 6 ? "ffff0000" : roll < 8 ? "ffffc000" : roll < 9 ? "c000" : "0";
    return p;
  }

  PadStack ViaStack(std::int64_t net) {
    // A fixed 600 land and 300 drill on all layers, with no resist opening by default; one in ten
    // gets 700 openings on both sides. Takes one Percent draw for resist and one for tmp.
    PadStack p;
    p.via = true;
    p.topW = p.topH = p.botW = p.botH = p.inner = 600;
    p.drill = 300;
    p.clearance = 400;
    p.thermalIn = 500;
    p.thermalOut = 900;
    p.flags = kTopOn | kBotOn;  // tented
    if (r_.Percent(10)) {
      p.flags |= kTopResOn | kBotResOn;
      p.topResW = p.topResH = p.botResW = p.botResH = 700;
    }
    p.layerWord = net == kNetGnd ? "c000c002" : net == kNetVcc ? "c002c000" : "c000c000";
    p.tmp = r_.Percent(70) ? "0" : "ffff0000";
    return p;
  }

  void Via(std::int64_t net, std::int64_t x, std::int64_t y) {
    // Pin and component 0 mark a via that belongs to no component.
    w_.Pad(ViaStack(net), net, x, y, 0, 0);
  }

  // A track from (x, y) on the outer layer of its side: stub, via, then a run on the inner
  // layer of that side with a bend, ending in a via back to the outer layer.
  void Route(std::int64_t net, std::int64_t x, std::int64_t y, int dirX, int dirY, bool bottom) {
    // (dirX, dirY) is a unit step along one axis, pointing away from the part. Every call draws
    // width, stub, radius and the arc chance, in that order, before any branch.
    const int outer = bottom ? kBot1 : kTop1;
    const int inner = bottom ? kBot2 : kTop2;
    // Power nets get tracks 0.8..2 mm wide, signals 0.15..0.25 mm (units of 1/10000 mm).
    const std::int64_t width = net <= kNetVbat ? r_.Range(8000, 20000) : r_.Range(1500, 2500);
    const std::int64_t stub = r_.Range(15000, 50000);
    const std::int64_t sx = ClampX(x + dirX * stub), sy = ClampY(y + dirY * stub);
    w_.Line(outer, net, width, x, y, sx, sy);
    const std::int64_t rad = r_.Range(10000, 30000);
    // The centre sits rad to the left of the direction of travel. Going +x from (100000, 50000)
    // with rad 20000 puts it at (100000, 70000), and the arc ends a quarter turn later at (120000,
    // 70000).
    const std::int64_t cx = sx - dirY * rad, cy = sy + dirX * rad;
    // The arc is taken only when clamping would leave the centre unchanged, so the radius is never
    // distorted. Percent is drawn first, and the bounds check costs no draw.
    if (r_.Percent(15) && cx == ClampX(cx) && cy == ClampY(cy)) {
      // A curved corner instead of a via: a quarter arc on the outer layer.
      const std::int64_t ex = ClampX(cx + dirX * rad), ey = ClampY(cy + dirY * rad);
      w_.Arc(outer, net, width, sx, sy, cx, cy, ex, ey);
      w_.Line(outer, net, width, ex, ey, ClampX(ex + dirX * r_.Range(5000, 80000)),
              ClampY(ey + dirY * r_.Range(5000, 80000)));
      return;
    }
    // Only GND and +3V3 stop at a via; +5V and VBAT are routed like signals.
    if (net == kNetGnd || net == kNetVcc) {
      Via(net, sx, sy);  // straight down to the plane
      return;
    }
    Via(net, sx, sy);
    // The inner run goes horizontally to mx, then vertically to ey, both clamped, with a via at
    // each end. After that, 60 % get a short horizontal tail on the outer layer.
    const std::int64_t mx = ClampX(sx + r_.Range(-250000, 250000));
    const std::int64_t ey = ClampY(sy + r_.Range(-150000, 150000));
    const std::int64_t iw = r_.Range(1200, 2000);
    w_.Line(inner, net, iw, sx, sy, mx, sy);
    w_.Line(inner, net, iw, mx, sy, mx, ey);
    Via(net, mx, ey);
    if (r_.Percent(60)) {
      w_.Line(outer, net, width, mx, ey, ClampX(mx + r_.Range(-40000, 40000)), ey);
    }
    // A zero-length line of width 3000.
    if (r_.Percent(3)) w_.Line(outer, net, 3000, mx, ey, mx, ey);  // a copper dot
  }

  void SilkBox(bool bottom, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // A closed rectangle of four 0.15 mm silk lines on the part's side.
    const int silk = bottom ? kSilk1B : kSilk1A;
    w_.Line(silk, 0, 1500, x0, y0, x1, y0);
    w_.Line(silk, 0, 1500, x1, y0, x1, y1);
    w_.Line(silk, 0, 1500, x1, y1, x0, y1);
    w_.Line(silk, 0, 1500, x0, y1, x0, y0);
  }

  void Chip(Placement at, bool bottom) {
    static constexpr std::array<std::array<std::int64_t, 3>, 3> kSizes = {
        {{600, 500, 5000}, {900, 950, 8000}, {1300, 1400, 10000}}};
    // Each row holds pad width, pad height and centre-to-pad offset; vertical swaps the pad's
    // sides.
    const auto& s = r_.Pick(kSizes);
    const bool vertical = r_.Percent(40);
    const std::int64_t a = r_.Percent(30) ? kNetGnd : SignalNet();
    const std::int64_t b = r_.Percent(30) ? PowerNet() : SignalNet();
    // Component numbers wrap at 100000, so parts 100000 apart share a number.
    const int comp = static_cast<int>(count_ % 100000);
    for (int pin = 0; pin < 2; ++pin) {
      const int sign = pin == 0 ? -1 : 1;
      const std::int64_t x = at.x + (vertical ? 0 : sign * s[2]);
      const std::int64_t y = at.y + (vertical ? sign * s[2] : 0);
      const PadStack p =
          vertical ? SmdStack(bottom, s[1], s[0], true) : SmdStack(bottom, s[0], s[1], true);
      w_.Pad(p, pin == 0 ? a : b, x, y, pin + 1, comp);
      // Each pad is routed away from the other one: pin 1 toward -x or -y, pin 2 toward +x or +y.
      Route(pin == 0 ? a : b, x, y, vertical ? 0 : sign, vertical ? sign : 0, bottom);
    }
    // The silk lines frame the pads above and below, or left and right when vertical. For the
    // 900/950/8000 row placed horizontally, hx = 8000 + 5400 = 13400 and hy = 5700.
    const std::int64_t hx = vertical ? s[0] * 6 : s[2] + s[0] * 6;
    const std::int64_t hy = vertical ? s[2] + s[0] * 6 : s[1] * 6;
    const int silk = bottom ? kSilk1B : kSilk1A;
    w_.Line(silk, 0, 1200, at.x - hx, at.y + hy, at.x + hx, at.y + hy);
    w_.Line(silk, 0, 1200, at.x - hx, at.y - hy, at.x + hx, at.y - hy);
  }

  void Soic(Placement at, bool bottom) {
    // 4..10 pins per side at 1.27 mm, with the two columns 27000 either side of the centre.
    const int perSide = static_cast<int>(r_.Range(4, 10));
    const std::int64_t pitch = 12700, row = 27000;
    const int comp = static_cast<int>(count_ % 100000);
    const std::int64_t half = (perSide - 1) * pitch / 2;
    for (int pin = 0; pin < 2 * perSide; ++pin) {
      const bool left = pin < perSide;
      // Pins run down the left column, then up the right one. With 4 per side, half = 19050: pins
      // 1..4 sit at y offsets 19050, 6350, -6350, -19050, and pins 5..8 at -19050, -6350, 6350,
      // 19050, so pin 1 and pin 8 face each other at the top.
      const int i = left ? pin : 2 * perSide - 1 - pin;
      const std::int64_t x = at.x + (left ? -row : row);
      const std::int64_t y = at.y + half - i * pitch;
      // The last pin of each column is fixed: GND at the bottom left, VCC at the top right.
      const std::int64_t net = pin == perSide - 1       ? kNetGnd
                               : pin == 2 * perSide - 1 ? kNetVcc
                                                        : SignalNet();
      w_.Pad(SmdStack(bottom, 1550, 600, true), net, x, y, pin + 1, comp);
      if (r_.Percent(85)) Route(net, x, y, left ? -1 : 1, 0, bottom);
    }
    // The box reaches 19000 either side in x and 6000 beyond the outer pins in y; the notch below
    // sits on its top edge, at pin 1's end.
    const std::int64_t bx = 19000, by = half + 6000;
    SilkBox(bottom, at.x - bx, at.y - by, at.x + bx, at.y + by);
    const int silk = bottom ? kSilk1B : kSilk1A;
    // The notch at pin 1's end, and the pin 1 dot (an arc whose start is its centre).
    w_.Arc(silk, 0, 1200, at.x + 5000, at.y + by, at.x, at.y + by, at.x - 5000, at.y + by);
    w_.Arc(silk, 0, 3000, at.x - row, at.y + by + 5000, at.x - row, at.y + by + 5000, at.x - row,
           at.y + by + 5000);
  }

  void Qfp(Placement at) {
    // 8..20 pins per side at 0.5 mm. reach is the distance from the centre to each pad row: 8 per
    // side gives half = 17500 and reach = 32000.
    const int perSide = static_cast<int>(r_.Range(8, 20));
    const std::int64_t pitch = 5000;
    const std::int64_t reach = perSide * pitch / 2 + 12000;
    const std::int64_t half = (perSide - 1) * pitch / 2;
    const int comp = static_cast<int>(count_ % 100000);
    int pin = 0;
    for (int side = 0; side < 4; ++side) {
      for (int i = 0; i < perSide; ++i, ++pin) {
        const std::int64_t along = -half + i * pitch;
        std::int64_t x = at.x, y = at.y;
        int dx = 0, dy = 0;
        // Pins go round anticlockwise: the left side from top to bottom, the bottom side from left
        // to right, the right side upward, the top side from right to left. dx and dy point
        // outward for Route.
        switch (side) {
          case 0:
            x -= reach, y -= along, dx = -1;
            break;
          case 1:
            y -= reach, x += along, dy = -1;
            break;
          case 2:
            x += reach, y += along, dx = 1;
            break;
          default:
            y += reach, x -= along, dy = 1;
            break;
        }
        const bool horizontal = dx != 0;
        // Counting across all four sides, every ninth pin from pin 5 is GND and every ninth pin
        // from pin 9 is VCC.
        const std::int64_t net = (pin % 9 == 4) ? kNetGnd : (pin % 9 == 8) ? kNetVcc : SignalNet();
        // Pads lie long across the package edge: 1500 by 300 on the left and right sides, 300 by
        // 1500 on the top and bottom.
        w_.Pad(horizontal ? SmdStack(false, 1500, 300, true) : SmdStack(false, 300, 1500, true),
               net, x, y, pin + 1, comp);
        if (r_.Percent(70)) Route(net, x, y, dx, dy, false);
      }
    }
    // The exposed pad: copper rectangle, resist opening, paste windows and thermal vias.
    const std::int64_t e = half / 2 + 5000;
    w_.Sop(kTop1, kNetGnd, at.x - e, at.y - e, at.x + e, at.y + e);
    w_.Sop(kRegistA, 0, at.x - e - 1000, at.y - e - 1000, at.x + e + 1000, at.y + e + 1000);
    for (int q = 0; q < 4; ++q) {
      const std::int64_t sx = (q & 1) ? 1 : -1, sy = (q & 2) ? 1 : -1;
      w_.Sop(kMetalUA, 0, at.x + sx * 1500, at.y + sy * 1500, at.x + sx * (e - 1500),
             at.y + sy * (e - 1500));
    }
    for (int v = 0; v < 9; ++v) {
      Via(kNetGnd, at.x + (v % 3 - 1) * (e / 2), at.y + (v / 3 - 1) * (e / 2));
    }
    // The silk box sits 8000 inside the pad rows' reach, and the dot marks the corner at pin 1's
    // end.
    const std::int64_t b = reach - 8000;
    SilkBox(false, at.x - b, at.y - b, at.x + b, at.y + b);
    w_.Arc(kSilk1A, 0, 3000, at.x - b - 6000, at.y + b + 6000, at.x - b - 6000, at.y + b + 6000,
           at.x - b - 6000, at.y + b + 6000);
  }

  void Header(Placement at) {
    // 2..12 pins in one row, or in two rows 2.54 mm apart (40 %).
    const int pins = static_cast<int>(r_.Range(2, 12));
    const int rows = r_.Percent(40) ? 2 : 1;
    const std::int64_t pitch = 25400;
    // Long headers stay clear of the board edge, pegs included.
    const std::int64_t room = (pins - 1) * pitch / 2 + 45000;
    // With 12 pins, room = 139700 + 45000 = 184700, so the centre is clamped to 234700..2865300; y
    // stays where the raster put it.
    at.x = std::clamp(at.x, kBoardX0 + room, kBoardX0 + kBoardW - room);
    const int comp = static_cast<int>(count_ % 100000);
    const std::int64_t x0 = at.x - (pins - 1) * pitch / 2;
    for (int rr = 0; rr < rows; ++rr) {
      for (int i = 0; i < pins; ++i) {
        const int pin = rr * pins + i;
        // Pin 1 is a power net on a square land and pin 2 is GND; only pins 3 and on may be
        // routed, row 1 upward and row 2 downward.
        const std::int64_t net = pin == 1 ? kNetGnd : pin == 0 ? PowerNet() : SignalNet();
        const std::int64_t x = x0 + i * pitch, y = at.y - rr * pitch;
        w_.Pad(ThroughStack(1700, 1000, pin == 0, net), net, x, y, pin + 1, comp);
        // The side is drawn only when the 70 % chance succeeds, since && stops at a false first
        // operand.
        if (pin > 1 && r_.Percent(70)) Route(net, x, y, 0, rr == 0 ? 1 : -1, r_.Percent(50));
      }
    }
    const std::int64_t bx = (pins - 1) * pitch / 2 + 15000;
    SilkBox(false, at.x - bx, at.y - (rows - 1) * pitch - 15000, at.x + bx, at.y + 15000);
    if (r_.Percent(50)) {
      // Locating pegs: plain holes, one of them a slot.
      w_.Sss("124", at.x - bx - 10000, at.y, 0, 0, 16000, 1000, 26000, false);
      const bool slot = r_.Percent(40);
      w_.Sss(slot ? "20124" : "324", at.x + bx + 10000, at.y, slot ? -6000 : 0, 0, 16000, -99,
             26000, slot);
      // A zero-size arc on HOLEA at the left peg's centre.
      w_.Arc(kHoleA, 0, 0, at.x - bx - 10000, at.y, at.x - bx - 10000, at.y, at.x - bx - 10000,
             at.y);
    }
    if (r_.Percent(10)) w_.Sss("125", at.x, at.y + 20000, 0, 0, 8000, 0, 0, false);  // not read
  }

  void ViaField(Placement at) {
    // 60 % GND, otherwise a power net, shared by every via of the field.
    const std::int64_t net = r_.Percent(60) ? kNetGnd : PowerNet();
    const int n = static_cast<int>(r_.Range(4, 16));
    for (int i = 0; i < n; ++i) {
      // Four vias per row at 1.2 mm, with rows stacked upward: 10 vias make rows of 4, 4 and 2.
      Via(net, ClampX(at.x + (i % 4) * 12000), ClampY(at.y + (i / 4) * 12000));
    }
    // A wide copper pour edge joining them.
    const int layer = r_.Percent(50) ? kTop1 : kBot1;
    // A 2.5 mm wide line along the first row, from the first via to the fourth column at +36000.
    w_.Line(layer, net, 25000, at.x, at.y, ClampX(at.x + 36000), at.y);
    if (r_.Percent(30)) w_.Sop(layer, net, at.x - 5000, at.y - 5000, at.x + 40000, at.y + 45000);
  }

  // ---- The pad-heavy mix.

  void PadComponent(Placement at, int kind, bool bottom) {
    // Pads mix: kind 0..19 ball grid (20 %), 20..49 through rows (30 %), 50..59 fanned chips (10
    // %), 60..74 stitching (15 %), 75..99 drill field (25 %).
    if (kind < 20) {
      Bga(at);
    } else if (kind < 50) {
      ThroughRows(at);
    } else if (kind < 60) {
      FannedChips(at, bottom);
    } else if (kind < 75) {
      StitchField(at);
    } else {
      DrillField(at);
    }
  }

  // A ball grid at 1 mm: round lands on TOP1, most with a via in the land, some with a via
  // beside it on a short stub (dog bone); a few outer balls routed out.
  void Bga(Placement at) {
    // 5 to 8 balls a side, with pin numbers running row by row from the top left; with n = 6, pin
    // 1 sits at (at.x - 25000, at.y + 25000).
    const int n = static_cast<int>(r_.Range(5, 8));
    const std::int64_t pitch = 10000;
    const std::int64_t half = (n - 1) * pitch / 2;
    const int comp = static_cast<int>(count_ % 100000);
    for (int row = 0; row < n; ++row) {
      for (int col = 0; col < n; ++col) {
        const int pin = row * n + col;
        const std::int64_t x = at.x - half + col * pitch, y = at.y + half - row * pitch;
        // Pins whose index % 5 == 2 are GND; of the rest, those with index % 7 == 3 get a power
        // net.
        const std::int64_t net = pin % 5 == 2 ? kNetGnd : pin % 7 == 3 ? PowerNet() : SignalNet();
        w_.Pad(SmdStack(false, 450, 450, false), net, x, y, pin + 1, comp);
        // One draw per ball: 0..64 puts a via in the land, 65..84 a stub to a via, 85..87 a route
        // but only on the top row or left column, and anything else nothing.
        const auto roll = r_.Next() % 100;
        if (roll < 65) {
          Via(net, x, y);
        } else if (roll < 85) {
          // Half a pitch down and to the right puts the via in the middle of the four balls around
          // it.
          const std::int64_t vx = x + pitch / 2, vy = y - pitch / 2;
          w_.Line(kTop1, net, 1000, x, y, vx, vy);
          Via(net, vx, vy);
        } else if (roll < 88 && (row == 0 || col == 0)) {
          // The top row routes upward and the left column leftward; the top-left ball counts as
          // top row.
          Route(net, x, y, row == 0 ? 0 : -1, row == 0 ? 1 : 0, false);
        }
      }
    }
    const std::int64_t b = half + 12000;
    SilkBox(false, at.x - b, at.y - b, at.x + b, at.y + b);
    w_.Arc(kSilk1A, 0, 3000, at.x - b - 5000, at.y + b + 5000, at.x - b - 5000, at.y + b + 5000,
           at.x - b - 5000, at.y + b + 5000);
  }

  // A DIP or a two-row connector of through pads (pin 1 square), with locating holes; few pins
  // routed.
  void ThroughRows(Placement at) {
    // 4..14 pins in each of two rows, with the rows 7.62 mm or 2.54 mm apart.
    const int pins = static_cast<int>(r_.Range(4, 14));
    const std::int64_t pitch = 25400, span = r_.Percent(50) ? 76200 : 25400;
    const std::int64_t room = (pins - 1) * pitch / 2 + 45000;
    at.x = std::clamp(at.x, kBoardX0 + room, kBoardX0 + kBoardW - room);
    const int comp = static_cast<int>(count_ % 100000);
    const std::int64_t x0 = at.x - (pins - 1) * pitch / 2;
    const std::int64_t size = r_.Percent(50) ? 1700 : 1900;
    // The drill is 800 smaller than the land: 1700 gives 900, 1900 gives 1100.
    const std::int64_t drill = size - 800;
    for (int rr = 0; rr < 2; ++rr) {
      for (int i = 0; i < pins; ++i) {
        const int pin = rr * pins + i;
        // Both rows are numbered left to right; the last pin of the first row is GND and the last
        // of the second is VCC.
        const std::int64_t net = pin == pins - 1       ? kNetGnd
                                 : pin == 2 * pins - 1 ? kNetVcc
                                                       : SignalNet();
        // Row 1 lies span / 2 above the centre, row 2 span / 2 below.
        const std::int64_t x = x0 + i * pitch, y = at.y + span / 2 - rr * span;
        w_.Pad(ThroughStack(size, drill, pin == 0, net), net, x, y, pin + 1, comp);
        if (r_.Percent(8)) Route(net, x, y, 0, rr == 0 ? 1 : -1, r_.Percent(50));
      }
    }
    const std::int64_t bx = (pins - 1) * pitch / 2 + 15000, by = span / 2 + 15000;
    SilkBox(false, at.x - bx, at.y - by, at.x + bx, at.y + by);
    // A notch arc on the box's left edge marks the pin 1 end.
    w_.Arc(kSilk1A, 0, 1200, at.x - bx, at.y + 5000, at.x - bx, at.y, at.x - bx, at.y - 5000);
    if (r_.Percent(60)) {
      const bool slot = r_.Percent(40);
      w_.Sss("124", at.x - bx - 10000, at.y, 0, 0, 16000, 1000, 26000, false);
      // Here the slot runs along y (dy 6000), whereas Header's runs along x.
      w_.Sss(slot ? "20124" : "324", at.x + bx + 10000, at.y, 0, slot ? 6000 : 0, 16000, -99, 26000,
             slot);
    }
  }

  // Decoupling capacitors in a column, each pad fanned out to a via on a short stub.
  void FannedChips(Placement at, bool bottom) {
    // 2..4 capacitors, 18000 apart, going up from at.y - 27000.
    const int parts = static_cast<int>(r_.Range(2, 4));
    const int side = bottom ? kBot1 : kTop1;
    for (int c = 0; c < parts; ++c) {
      // count_ * 4 + c gives each capacitor of this column its own number, as there are at most
      // four.
      const int comp = static_cast<int>((count_ * 4 + static_cast<std::uint64_t>(c)) % 100000);
      const std::int64_t y = at.y - 27000 + c * 18000;
      for (int pin = 0; pin < 2; ++pin) {
        const std::int64_t sign = pin == 0 ? -1 : 1;
        const std::int64_t net = pin == 0 ? kNetGnd : PowerNet();
        const std::int64_t x = at.x + sign * 8000;
        w_.Pad(SmdStack(bottom, 900, 950, true), net, x, y, pin + 1, comp);
        // A 7000 stub runs outward from each pad to its via on the part's outer copper layer: pads
        // at ±8000, vias at ±15000.
        w_.Line(side, net, 3000, x, y, x + sign * 7000, y);
        Via(net, x + sign * 7000, y);
      }
      // A box 14000 either side in x and 7000 in y around each capacitor.
      SilkBox(bottom, at.x - 14000, y - 7000, at.x + 14000, y + 7000);
    }
  }

  // Stitching vias in a grid, sometimes over a copper pour.
  void StitchField(Placement at) {
    const std::int64_t net = r_.Percent(70) ? kNetGnd : PowerNet();
    const int cols = static_cast<int>(r_.Range(3, 7)), rows = static_cast<int>(r_.Range(3, 7));
    const std::int64_t pitch = 10000;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        // (j - cols / 2) centres the grid on at. With an even count it leans left: 4 columns sit
        // at -20000..+10000.
        Via(net, ClampX(at.x + (j - cols / 2) * pitch), ClampY(at.y + (i - rows / 2) * pitch));
      }
    }
    if (r_.Percent(30)) {
      const int layer = r_.Percent(50) ? kTop1 : kBot1;
      // The pour's edges sit 5000 outside the outer vias on every side: with 4 columns the vias
      // span -20000..+10000 and the pour -25000..+15000.
      w_.Sop(layer, net, ClampX(at.x - (cols / 2) * pitch - 5000),
             ClampY(at.y - (rows / 2) * pitch - 5000),
             ClampX(at.x + (cols - cols / 2) * pitch - 5000),
             ClampY(at.y + (rows - rows / 2) * pitch - 5000));
    }
  }

  // Drilled holes: a grid of test or fixing holes of one size (a web of 0.8 mm between them),
  // plain or with a resist clearance, some of them slots; a tooling hole beside it now and
  // then, marked on HOLEA.
  void DrillField(Placement at) {
    const int cols = static_cast<int>(r_.Range(3, 6)), rows = static_cast<int>(r_.Range(1, 3));
    // Diameter 0.6..1.6 mm in 0.1 mm steps; the pitch adds the 8000 web.
    const std::int64_t d = r_.Range(6, 16) * 1000;
    const std::int64_t pitch = d + 8000;
    // One code serves the whole field, and its resist value follows it: 1000 for "124", -99 for
    // "324".
    const std::string_view code = r_.Percent(60) ? "124" : "324";
    const std::int64_t resist = code == "124" ? 1000 : -99;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const std::int64_t x = ClampX(at.x + (j - cols / 2) * pitch);
        // Rows are two pitches apart, columns one.
        const std::int64_t y = ClampY(at.y + (i - rows / 2) * 2 * pitch);
        if (r_.Percent(15)) {
          // A slot along y, as long again as it is wide.
          w_.Sss(code == "124" ? "20124" : "20324", x, y, 0, -(d / 2), d, resist, d + 10000, true);
        } else {
          w_.Sss(code, x, y, 0, 0, d, resist, d + 10000, false);
        }
      }
    }
    if (r_.Percent(30)) {
      // The tooling hole goes one pitch beyond the last column plus 2 mm: with 4 columns the last
      // column sits at +pitch and the hole at +2 pitch + 20000.
      const std::int64_t x = ClampX(at.x + (cols - cols / 2) * pitch + 20000);
      w_.Sss("2124", x, at.y, 0, 0, 32000, 2000, 42000, false);
      w_.Arc(kHoleA, 0, 0, x, at.y, x, at.y, x, at.y);
    }
  }

  // Rare shapes on the other auxiliary layers.
  void Extras(Placement at, bool bottom) {
    // One draw picks one of twelve equally likely cases, and each case writes exactly one record;
    // only case 7 draws more, for its net.
    switch (r_.Next() % 12) {
      case 0:  // a test point: resist opening and a fiducial-like ring
        w_.Sop(bottom ? kRegistB : kRegistA, 0, at.x - 6000, at.y - 6000, at.x + 6000, at.y + 6000);
        break;
      case 1:  // paste window on the bottom
        w_.Sop(kMetalLB, 0, at.x - 4000, at.y - 3000, at.x + 4000, at.y + 3000);
        break;
      case 2:  // a drawing aid line, thin
        w_.Line(kWork1A, 0, 50, at.x - 30000, at.y, at.x + 30000, at.y);
        break;
      case 3:
        w_.Line(kWork1B, 0, 0, at.x, at.y - 30000, at.x, at.y + 30000);
        break;
      case 4:  // keep-out
        w_.Line(kStopUA, 0, 1000, at.x - 20000, at.y - 20000, at.x + 20000, at.y + 20000);
        break;
      case 5:
        w_.Line(kStopLB, 0, 1000, at.x - 20000, at.y + 20000, at.x + 20000, at.y - 20000);
        break;
      case 6:  // second silk, jumper and data layers
        w_.Line(kSilk2A, 0, 1000, at.x - 10000, at.y + 25000, at.x + 10000, at.y + 25000);
        break;
      case 7:
        w_.Line(kJp1A, SignalNet(), 4000, at.x, at.y, ClampX(at.x + 50000), at.y);
        break;
      case 8:
        w_.Line(kDataA, 0, 800, at.x - 5000, at.y - 5000, at.x + 5000, at.y + 5000, true);
        break;
      case 9:  // placement angle marker
        w_.Arc(kAngleA, 0, 800, at.x + 8000, at.y, at.x, at.y, at.x, at.y + 8000);
        break;
      case 10:
        w_.Line(kHcmtB, 0, 1000, at.x - 8000, at.y - 8000, at.x + 8000, at.y - 8000);
        break;
      default:
        w_.Line(bottom ? kWork3B : kWork2A, 0, 100, at.x, at.y, at.x + 12000, at.y + 12000);
        break;
    }
  }

  // Board owns none of these; the Writer and Random live in main and outlive it.
  Writer& w_;
  Random& r_;
  // Used only for placement, so positions follow the seed whatever the shared stream does.
  std::uint64_t seed_;
  std::int64_t nets_;
  ComponentMix mix_;
  // Index of the component being built; Component increments it last.
  std::uint64_t count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The net configuration section: five lines between an entry and its colour line.

std::string NetSection(std::int64_t nets, Random& random) {
  // The section is built in memory before the data is written, so main knows its length and can
  // take it off the target size. It draws from its own Random, so its content depends only on the
  // seed and the net count. Each net gets the NET line, five property lines and a colour line.
  static constexpr std::array<std::string_view, 4> kPowerNames = {"GND", "+3V3", "+5V", "VBAT"};
  static constexpr std::array<int, 26> kColours = {1,  2,  3,  4,  5,  6,  7,  9,  10,
                                                   11, 12, 13, 14, 20, 21, 22, 23, 24,
                                                   25, 26, 27, 28, 29, 30, 31, 0};
  std::string s = "#NETCFG\r\n";
  char number[24];
  auto append = [&](std::int64_t v) {
    auto res = std::to_chars(number, number + sizeof number, v);
    s.append(number, res.ptr);
  };
  for (std::int64_t n = 1; n <= nets; ++n) {
    s += "NET  :  <";
    if (n <= 4) {
      // Nets 1..4 take the power names; the rest become N5, N6 and so on.
      s += kPowerNames[static_cast<std::size_t>(n - 1)];
    } else {
      s += "N";
      append(n);
    }
    s += ">\r\n";
    s += "  CLASS  :  <";
    s += n <= 4 ? "POWER" : "SIGNAL";
    s += ">\r\n  WIDTH  :  <";
    append(n <= 4 ? 5000 : 2000);
    s += ">\r\n  CLEAR  :  <2000>\r\n  PINS  :  <";
    // One draw per net for the pin count, 2..40.
    append(random.Range(2, 40));
    s += ">\r\n  TOPOLOGY  :  <0>\r\n<";
    // GND and +3V3 have fixed colours 4 and 2. The conditional evaluates only its chosen branch,
    // so only nets from 3 on draw a colour.
    append(n == 1 ? 4 : n == 2 ? 2 : kColours[random.Next() % kColours.size()]);
    s += "> <1> <0>\r\n";
  }
  s += "#END\r\n";
  return s;
}

// ---------------------------------------------------------------------------------------------
// Command line.

struct Options {
  // 10 MiB, as a target rather than an exact size: the output ends once a component or rats line
  // crosses each mark, and the net section comes on top.
  std::uint64_t size = 10ull << 20;
  std::uint64_t seed = 1;
  std::string output;
  // 0 means no sparse layer; otherwise a layer number from LayerNumber.
  int fewLayer = 0;
  std::int64_t fewCount = 20;
  ComponentMix mix = ComponentMix::kTracks;
};

// Printed to stdout for --help and to stderr after a parse error.
void Usage(std::FILE* to) {
  std::fputs(
      "usage: laytint-gen-design [--size N[K|M|G]] [--seed N] [--mix tracks|pads]\n"
      "                          [--few-layer LAYER] [--few-count N] -o PATH\n"
      "  --size N       about N bytes (K, M, G: 1024-based; default 10M)\n"
      "  --seed N       random seed (default 1); same size, seed and options, same bytes\n"
      "  --mix M        tracks (default): mostly routed tracks; pads: mostly pads, vias\n"
      "                 and drilled holes, few tracks\n"
      "  --few-layer L  layer L (TOP13, SILK2A, ...) gets only --few-count records, spread\n"
      "                 over the data section; what the mix would put there goes elsewhere\n"
      "  --few-count N  records on that layer (default 20)\n"
      "  -o PATH        output file (\"-\": standard output)\n",
      to);
}

bool ParseNumber(std::string_view text, std::uint64_t& value, bool allowSuffix) {
  std::uint64_t v = 0;
  // from_chars accepts digits only, so a sign, a space or an empty value fails, as does a value
  // beyond uint64.
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr == text.data()) return false;
  std::string_view rest(res.ptr, static_cast<std::size_t>(text.data() + text.size() - res.ptr));
  // At most one suffix letter, and only where allowSuffix is set: "64K" gives 65536, while "1.5M"
  // fails because ".5M" is left over.
  if (!rest.empty()) {
    if (!allowSuffix || rest.size() != 1) return false;
    switch (rest[0]) {
      case 'k':
      case 'K':
        v <<= 10;
        break;
      case 'm':
      case 'M':
        v <<= 20;
        break;
      case 'g':
      case 'G':
        v <<= 30;
        break;
      default:
        return false;
    }
  }
  value = v;
  return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  // Every option except -h takes the next argument as its value; a later option overrides an
  // earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help exits at once with status 0, whatever came before it.
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      std::exit(0);
    }
    // A trailing option with no value is an error, so the value read below always exists.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "laytint-gen-design: '%s' needs a value\n", argv[i]);
      return false;
    }
    const std::string_view value = argv[++i];
    std::uint64_t n = 0;
    // Each branch needs both the option name and a valid value; a known option with a bad value
    // falls through to the error below. --size 0 is rejected, while --few-count 0 is accepted.
    if (arg == "--size" && ParseNumber(value, n, true) && n > 0) {
      o.size = n;
    } else if (arg == "--seed" && ParseNumber(value, n, false)) {
      o.seed = n;
    } else if (arg == "--few-count" && ParseNumber(value, n, false) && n < 100000000) {
      o.fewCount = static_cast<std::int64_t>(n);
    } else if (arg == "--few-layer" && LayerNumber(value) != 0) {
      o.fewLayer = LayerNumber(value);
    } else if (arg == "--mix" && (value == "tracks" || value == "pads")) {
      o.mix = value == "pads" ? ComponentMix::kPads : ComponentMix::kTracks;
    } else if (arg == "-o" || arg == "--output") {
      o.output = value;
    } else {
      // argv[i - 1] and argv[i] are the option and the value consumed with it.
      std::fprintf(stderr, "laytint-gen-design: bad option or value: %s %s\n", argv[i - 1],
                   argv[i]);
      return false;
    }
  }
  // -o is the only required option.
  if (o.output.empty()) {
    std::fputs("laytint-gen-design: no output path (-o PATH)\n", stderr);
    return false;
  }
  return true;
}

}  // namespace

// Exit codes: 2 for bad usage, 1 when the file cannot be opened or written, 0 otherwise.
int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage(stderr);
    return 2;
  }
  // Binary mode keeps the CR LF line ends as written.
  std::FILE* file = o.output == "-" ? stdout : std::fopen(o.output.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "laytint-gen-design: cannot create '%s': %s\n", o.output.c_str(),
                 std::strerror(errno));
    return 1;
  }

  Random random(o.seed);
  Output out(file);
  Writer w(out, random, o.fewLayer);

  // About one net for every 20 KB, 12 at least, 20000 at most.
  const auto nets = static_cast<std::int64_t>(std::clamp<std::uint64_t>(o.size / 20000, 12, 20000));
  // The net section has its own generator seeded from the seed, so building it first does not
  // shift the main stream. The default 10 MiB gives 10485760 / 20000 = 524 nets.
  Random netRandom(Mix(o.seed, 0x4e4554));
  const std::string netSection = NetSection(nets, netRandom);
  // The rest of the target goes to header, data and rats lines. It is 0 when the net section alone
  // exceeds the size, and then one component and four rats lines are still written.
  const std::uint64_t body = o.size > netSection.size() ? o.size - netSection.size() : 0;
  // body is rounded down to whole hundreds first: a body of 1,000,050 gives a dataEnd of 920,000.
  const std::uint64_t dataEnd = body / 100 * 92;  // rats lines take the last 8 %

  Board board(w, random, o.seed, nets, o.mix);

  // Header: no reader takes records from it, holes aside.
  out.Line("#ORVAL PCB DATA");
  out.Line("#VERSION 7.20");
  out.Put("#JOB GEN");
  // The job name carries the seed with no space, "#JOB GEN1" by default.
  out.Int(static_cast<std::int64_t>(o.seed));
  out.EndLine();
  // "試作基板 表示評価用" in CP932; 表 ends in the byte 5C.
  out.Line("#COMMENT \x8e\x8e\x8d\xec\x8a\xee\x94\xc2 \x95\x5c\x8e\xa6\x95\x5d\x89\xbf\x97\x70");
  out.Line("#UNIT 0.1UM");
  out.Line("#BOARD 3000000 2000000");
  out.Line("#LAYERS TOP1 TOP2 VDD1 GND1 BOT2 BOT1");
  // Holes come first, then "#DATA", then outline and planes. Outline and Planes draw type numbers
  // from the stream, so this order is part of what makes the output reproducible.
  board.HeaderHoles();
  out.Line("#DATA");
  board.Outline();
  board.Planes();

  // The sparse layer's records, spread evenly over the data section.
  std::int64_t fewWritten = 0;
  // fewSpan is the room left up to dataEnd. It is 0 when the header already passed that mark, and
  // then every sparse record goes out after the first component.
  const std::uint64_t fewSpan = dataEnd > out.Total() ? dataEnd - out.Total() : 0;
  const std::uint64_t fewStart = out.Total();
  auto writeFew = [&] {
    // Placed through PlaceComponent with its own index, so the position costs no draw, though the
    // Line still draws one type number; exact makes it bypass Redirect.
    const Placement at = PlaceComponent(o.seed, static_cast<std::uint64_t>(fewWritten) * 7919);
    w.Line(o.fewLayer, 0, 2000, at.x, at.y, ClampX(at.x + 40000), ClampY(at.y + 20000), false,
           true);
    ++fewWritten;
  };

  // At least one component is written even when dataEnd is already reached, because the rats loop
  // takes values modulo the component count.
  while (out.Total() < dataEnd || board.Components() == 0) {
    board.Component();
    // Sparse record i is due once fewSpan / fewCount * i bytes have passed since fewStart: with a
    // fewSpan of 9,000,000 and 20 records, one every 450,000 bytes. The fewWritten < fewCount test
    // comes first, so a count of 0 never reaches the division.
    while (o.fewLayer != 0 && fewWritten < o.fewCount &&
           out.Total() - fewStart >= fewSpan / static_cast<std::uint64_t>(o.fewCount) *
                                         static_cast<std::uint64_t>(fewWritten)) {
      writeFew();
    }
  }
  while (o.fewLayer != 0 && fewWritten < o.fewCount) writeFew();

  // Rats lines: unrouted connections between nearby components, and a few long ones.
  out.Line("#RATS");
  // Any sparse records whose mark fell past the data section have been written just above. placed
  // is at least 1, as the loop above ensured.
  const std::uint64_t placed = board.Components();
  std::uint64_t ratsWritten = 0;
  // Rats lines fill up to body, with at least four written.
  while (out.Total() < body || ratsWritten < 4) {
    const std::uint64_t k = random.Next() % placed;
    // Usually a neighbour 1 to 3 components on, wrapping past the last; one line in twenty goes to
    // any component, which can be k itself.
    const std::uint64_t span = random.Percent(5) ? placed : 3;
    const std::uint64_t k2 = (k + 1 + random.Next() % span) % placed;
    const Placement a = PlaceComponent(o.seed, k), b = PlaceComponent(o.seed, k2);
    // Type 48 for one line in twenty, 16 otherwise; the net is drawn from all nets, GND included.
    out.Put(random.Percent(95) ? "LINE 16 0 0" : "LINE 48 0 0");
    out.Field(random.Range(1, nets));
    out.Put(" 1 0 0");
    // Each end lies within 1.5 mm of a component centre, clamped into the board.
    out.Field(ClampX(a.x + random.Range(-15000, 15000)));
    out.Field(ClampY(a.y + random.Range(-15000, 15000)));
    out.Field(ClampX(b.x + random.Range(-15000, 15000)));
    out.Field(ClampY(b.y + random.Range(-15000, 15000)));
    out.EndLine();
    ++ratsWritten;
  }

  // The net section ends the file; its length was already taken off the target in body.
  out.Put(netSection);
  const bool ok = out.Finish();
  // Standard output is left open; the file is closed even when Finish failed.
  const bool closed = file == stdout || std::fclose(file) == 0;
  if (!ok || !closed) {
    std::fprintf(stderr, "laytint-gen-design: cannot write '%s': %s\n", o.output.c_str(),
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
