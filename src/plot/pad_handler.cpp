// VIA and PAD records: PadContext filled from the record and the line before, then DrawPad.
#include <cmath>

#include "plot/draw_pad.h"
#include "plot/layer_pass_handlers.h"

namespace laytint {

namespace {

constexpr std::size_t kPadFlagDigits = 14;
constexpr double kPadFlagModulus = 16384;  // 2^14: the 14 low binary digits of field 21

// Field 2 of the line before: of 8 characters the 5th, of 4 the 1st is the hexadecimal digit
// of bits 15 to 12. Bytes, lower-case letters only.
void SetMetalFlags(std::string_view previousField2, PadContext& pad) {
  pad.topMetalFlag = 0;
  pad.bottomMetalFlag = 0;
  char digit = 0;
  if (previousField2.size() == 8) {
    digit = previousField2[4];
  } else if (previousField2.size() == 4) {
    digit = previousField2[0];
  }
  switch (digit) {
    case '8':
    case '9':
    case 'a':
    case 'b':
      pad.topMetalFlag = 1;
      break;
    case '4':
    case '5':
    case '6':
    case '7':
      pad.bottomMetalFlag = 1;
      break;
    case 'c':
    case 'd':
    case 'e':
    case 'f':
      pad.topMetalFlag = 1;
      pad.bottomMetalFlag = 1;
      break;
    default:
      break;
  }
}

// The binary digits of RoundDown(field 21) cut to the last 14; a negative number sets none. Bit 11
// (inner land present) is set whatever field 21 holds.
std::bitset<kPadFlagDigits> PadFlags(double field21) {
  std::bitset<kPadFlagDigits> flags;
  const double whole = RoundDown(field21);
  if (whole >= 0) {
    // fmod is exact, so the low bits of numbers beyond 2^53 come out right too.
    flags = std::bitset<kPadFlagDigits>(
        static_cast<unsigned long long>(std::fmod(whole, kPadFlagModulus)));
  }
  flags.set(static_cast<std::size_t>(kInnerPresentBit));
  return flags;
}

}  // namespace

bool PadCodeShowsPads(std::string_view padCode) {
  return padCode.size() == 1 && padCode[0] >= '1' && padCode[0] <= '8';
}

void FillPadContext(std::string_view previousField2, const RecordFields& f, PadContext& pad) {
  SetMetalFlags(previousField2, pad);
  pad.flags = PadFlags(f.Number(21));
  pad.x = f.Number(5);
  pad.y = f.Number(6);
  pad.topW = f.Number(8);
  pad.topH = f.Number(9);
  pad.botW = f.Number(10);
  pad.botH = f.Number(11);
  pad.topResistW = f.Number(13);
  pad.topResistH = f.Number(14);
  pad.botResistW = f.Number(15);
  pad.botResistH = f.Number(16);
  pad.hole = f.Number(18);
  pad.innerSize = f.Number(19);
  pad.planeClearance = f.Number(20);
  pad.thermalInner = f.Number(22);
  pad.thermalOuter = f.Number(23);
  pad.layerBits = LayerWordBits(f[27]);
}

const PadContext* SharedLine::Pad(double& net) {
  if (!padRead_) {
    padRead_ = true;
    padComplete_ = padFields_.Split(line_, kPadFields);
    if (padComplete_) {
      FillPadContext(previousField2_, padFields_, pad_);
      padNet_ = padFields_.Number(4);
    }
  }
  net = padNet_;
  return padComplete_ ? &pad_ : nullptr;
}

void PlotPadRecord(SharedLine& line, LayerPassState& state) {
  if (!state.padsShown) return;
  if (!StartsWith(line.Line(), "VIA ") && !StartsWith(line.Line(), "PAD ")) return;
  double net = 0;
  const PadContext* pad = line.Pad(net);
  if (pad == nullptr) return;
  state.env.canvas.BeginNet(net);
  DrawPad(*pad, state.layerBit, state.layer.padCode, net, state.env);
}

}  // namespace laytint
