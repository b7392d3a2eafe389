/*
 * Turns twips places into pixel rectangles and holds the fixed tables of the form's controls and
 * layer boxes. The form controls carry their own places; a layer box carries only a column and a
 * row, and LayerBoxPlace turns those into a place on a fixed grid. PresenceLabelPlace starts from
 * that box place, so a label always moves with its box. The window converts any of these places
 * with TwipsToPixels at its own DPI.
 */
#include "app/window/window_layout.h"

#include <cmath>

namespace laytint {

// The value is scaled and then rounded to the nearest pixel, with halves going away from zero. At
// 96 DPI, 100 twips gives 100 × 96 / 1440 = 6.67, which becomes 7 pixels.
int TwipsToPixels(int twips, double dotsPerInch) {
  return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

// Each edge is rounded on its own and the size is the difference between the edges, so a control
// that ends where another begins shares that pixel edge with it. At 96 DPI, {180, 180, 1155, 375}
// gives left 12 and top 12, then right 1335 → 89 and bottom 555 → 37, so the result is QRect(12,
// 12, 77, 25).
QRect TwipsToPixels(const TwipsRect& place, double dotsPerInch) {
  const int left = TwipsToPixels(place.left, dotsPerInch);
  const int top = TwipsToPixels(place.top, dotsPerInch);
  const int right = TwipsToPixels(place.left + place.width, dotsPerInch);
  const int bottom = TwipsToPixels(place.top + place.height, dotsPerInch);
  return {left, top, right - left, bottom - top};
}

// clang-format off
const std::array<ControlEntry, 24> kFormControls{{
    {"Label3", ControlKind::Label, "入力ファイル名", {180, 180, 1155, 375}},
    {"Label4", ControlKind::Label, "Label4", {1440, 180, 3495, 435}},
    {"Label8", ControlKind::Label, "単線処理幅", {2400, 660, 975, 315}},
    {"TextBox1", ControlKind::TextBox, "Text2", {3360, 600, 1095, 315}},
    {"OPT1", ControlKind::CheckBox, "ベタ表示", {2580, 4200, 1635, 255}},
    {"OPT2", ControlKind::CheckBox, "ミラー", {2580, 4440, 855, 255}},
    {"OPT3", ControlKind::CheckBox, "ラッツカラ-表示", {2580, 4680, 1695, 255}},
    {"LAYER_Check", ControlKind::CheckBox, "レイヤー色表示", {2580, 4905, 1530, 285}},
    {"OPT4", ControlKind::CheckBox, "穴表示", {2580, 5235, 855, 255}},
    {"NCIVH", ControlKind::CheckBox, "穴層別表示", {3480, 5235, 1275, 255}},
    {"RATMITUDOBTN", ControlKind::CheckBox, "ラッツ密度", {360, 5370, 1290, 315}},
    {"OBOE", ControlKind::CheckBox, "覚書", {2580, 5490, 855, 255}},
    {"METAL_CHK_OFF", ControlKind::CheckBox, "METAL\u3000CHK\u3000表示OFF", {345, 5790, 2175, 315}},
    {"Label5", ControlKind::Label, "倍寸", {3240, 5910, 555, 225}},
    {"BAIRITU", ControlKind::TextBox, "Text1", {2580, 5850, 555, 300}},
    {"Label444", ControlKind::Label, "出力名\u3000パス拡張子なし", {240, 6315, 2055, 225}},
    {"Label10", ControlKind::Label, "用紙サイズ", {2640, 6315, 975, 225}},
    {"Label9", ControlKind::Label, "", {3600, 6315, 1155, 225}},
    {"FILEMEI", ControlKind::TextBox, "Text3", {240, 6675, 3135, 405}},
    {"PDFSAVE", ControlKind::Button, kSaveCaption, {3540, 6675, 1155, 465}},
    {"Label6", ControlKind::Label, "出力ファイル名", {180, 7335, 1335, 285}},
    {"Label75", ControlKind::Label, "Label7", {1560, 7335, 3480, 585}},
    {"EXITFLG", ControlKind::Button, "EXIT", {240, 7995, 4575, 465}},
    {"Line1", ControlKind::Line, "", {0, 0, 5040, 0}},
}};

// Columns 0 and 1 hold rows 0 to 15, and columns 2 and 3 hold fewer rows. The layer numbers are
// not contiguous: 44 is followed by 49, and 60 by 64. Only entries with LayerClick::Suffix carry a
// suffix; every other entry has "".
const std::array<LayerBoxEntry, 57> kLayerBoxes{{
    {"Top1", "Top1", "TOP1", 1, LayerClick::Suffix, "TOP1", 0, 0},
    {"Top2", "Top2", "TOP2", 2, LayerClick::Suffix, "TOP2", 0, 1},
    {"Top3", "Top3", "TOP3", 3, LayerClick::Suffix, "TOP3", 0, 2},
    {"Top4", "Top4", "TOP4", 4, LayerClick::Suffix, "TOP4", 0, 3},
    {"Top5", "Top5", "TOP5", 5, LayerClick::Suffix, "TOP5", 0, 4},
    {"Top6", "Top6", "TOP6", 6, LayerClick::Suffix, "TOP6", 0, 5},
    {"Top7", "Top7", "TOP7", 7, LayerClick::Suffix, "TOP7", 0, 6},
    {"Top8", "Top8", "TOP8", 8, LayerClick::Suffix, "TOP8", 0, 7},
    {"Top9", "Top9", "TOP9", 9, LayerClick::Suffix, "TOP9", 0, 8},
    {"Top10", "Top10", "TOP10", 10, LayerClick::Suffix, "TOP10", 0, 9},
    {"Top11", "Top11", "TOP11", 11, LayerClick::Suffix, "TOP11", 0, 10},
    {"Top12", "Top12", "TOP12", 12, LayerClick::Suffix, "TOP12", 0, 11},
    {"Fill枠", "Fill枠", "TOP13", 13, LayerClick::Ignored, "", 0, 12},
    {"Cam", "Cam", "TOP14", 14, LayerClick::BeepOnly, "", 0, 13},
    {"Vdd1", "Vdd1", "VDD1", 15, LayerClick::Suffix, "VDD1", 0, 14},
    {"Vdd2", "Vdd2", "VDD2", 16, LayerClick::Suffix, "VDD2", 0, 15},
    {"Bot1", "Bot1", "BOT1", 17, LayerClick::Suffix, "BOT1", 1, 0},
    {"Bot2", "Bot2", "BOT2", 18, LayerClick::Suffix, "BOT2", 1, 1},
    {"Bot3", "Bot3", "BOT3", 19, LayerClick::Suffix, "BOT3", 1, 2},
    {"Bot4", "Bot4", "BOT4", 20, LayerClick::Suffix, "BOT4", 1, 3},
    {"Bot5", "Bot5", "BOT5", 21, LayerClick::Suffix, "BOT5", 1, 4},
    {"Bot6", "Bot6", "BOT6", 22, LayerClick::Suffix, "BOT6", 1, 5},
    {"Bot7", "Bot7", "BOT7", 23, LayerClick::Suffix, "BOT7", 1, 6},
    {"Bot8", "Bot8", "BOT8", 24, LayerClick::Suffix, "BOT8", 1, 7},
    {"Bot9", "Bot9", "BOT9", 25, LayerClick::Suffix, "BOT9", 1, 8},
    {"Bot10", "Bot10", "BOT10", 26, LayerClick::Suffix, "BOT10", 1, 9},
    {"Bot11", "Bot11", "BOT11", 27, LayerClick::Suffix, "BOT11", 1, 10},
    {"Bot12", "Bot12", "BOT12", 28, LayerClick::Suffix, "BOT12", 1, 11},
    {"Bot13", "Bot13", "BOT13", 29, LayerClick::Suffix, "BOT13", 1, 12},
    {"Rute", "Rute", "BOT14", 30, LayerClick::BeepOnly, "", 1, 13},
    {"Gnd1", "Gnd1", "GND1", 31, LayerClick::Suffix, "GND1", 1, 14},
    {"Gnd2", "Gnd2", "GND2", 32, LayerClick::Suffix, "GND2", 1, 15},
    {"Silk1A", "Silk1", "SILK1A", 33, LayerClick::Suffix, "TOPSILK1", 2, 0},
    {"Silk2A", "Silk2", "SILK2A", 34, LayerClick::Suffix, "TOPSILK2", 2, 1},
    {"RegistA", "Regist", "REGISTA", 35, LayerClick::Suffix, "TOPREGIST", 2, 2},
    {"SizeUA", "SizeU", "SIZEUA", 36, LayerClick::BeepOnly, "", 2, 3},
    {"JP1A", "JP1", "JP1A", 37, LayerClick::BeepOnly, "", 2, 4},
    {"StopUA", "StopU", "STOPUA", 38, LayerClick::BeepOnly, "", 2, 5},
    {"DATAA", "DATA", "DATAA", 39, LayerClick::BeepOnly, "", 2, 6},
    {"Work1A", "Work1", "WORK1A", 40, LayerClick::BeepOnly, "", 2, 7},
    {"Work2A", "Work2", "WORK2A", 41, LayerClick::BeepOnly, "", 2, 8},
    {"P角度", "P角度", "P角度A", 42, LayerClick::Ignored, "", 2, 9},
    {"MetalU", "MetalU", "METALUA", 43, LayerClick::Suffix, "TOPMETAL", 2, 10},
    {"Hole", "Hole", "HOLEA", 44, LayerClick::Suffix, "HOLE", 2, 11},
    {"Silk1B", "Silk1", "SILK1B", 49, LayerClick::Suffix, "BOTSILK1", 3, 0},
    {"Silk2B", "Silk2", "SILK2B", 50, LayerClick::Suffix, "BOTSILK2", 3, 1},
    {"RegistB", "Regist", "REGISTB", 51, LayerClick::Suffix, "BOTREGIST", 3, 2},
    {"SizeLB", "SizeL", "SIZELB", 52, LayerClick::BeepOnly, "", 3, 3},
    {"JP1B", "JP1", "JP1B", 53, LayerClick::BeepOnly, "", 3, 4},
    {"StopLB", "StopL", "STOPLB", 54, LayerClick::BeepOnly, "", 3, 5},
    {"OutLB", "OutL", "OUTLB", 55, LayerClick::BeepOnly, "", 3, 6},
    {"Work1B", "Work1", "WORK1B", 56, LayerClick::BeepOnly, "", 3, 7},
    {"Work2B", "Work2", "WORK2B", 57, LayerClick::BeepOnly, "", 3, 8},
    {"Work3B", "WorK3", "WORK3B", 58, LayerClick::BeepOnly, "", 3, 9},
    {"MetalLB", "MetalL", "METALLB", 59, LayerClick::Suffix, "BOTMETAL", 3, 10},
    {"HCMTB", "HCMT", "HCMTB", 60, LayerClick::BeepOnly, "", 3, 11},
    {"RATS", "ラッツ", "RATSB", 64, LayerClick::Suffix, "RATSB", 3, 12},
}};
// clang-format on

namespace {
// Left edges of the four columns: copper top side, copper bottom side, top-side auxiliary,
// bottom-side auxiliary. Each presence label stands 180 twips left of its box.
constexpr std::array<int, 4> kColumnBoxLeft{420, 1500, 2580, 3660};
constexpr int kLabelLeftOfBox = 180;
// The top of row 0 in every column; each later row lies kRowStep lower.
constexpr int kFirstRowTop = 1080;
constexpr int kRowStep = 240;
constexpr int kBoxWidth = 855;  // the column step less the next presence label
constexpr int kBoxHeight = 255;
constexpr int kLabelWidth = 255;
constexpr int kLabelHeight = 135;
}  // namespace

// The column indexes kColumnBoxLeft without a check, so it must be 0 to 3. For example, Top3
// (column 0, row 2) gives {420, 1080 + 2 × 240 = 1560, 855, 255}.
TwipsRect LayerBoxPlace(const LayerBoxEntry& box) {
  return {kColumnBoxLeft[static_cast<std::size_t>(box.column)], kFirstRowTop + box.row * kRowStep,
          kBoxWidth, kBoxHeight};
}

// For Top3 the box sits at left 420 and top 1560. The label's left is 420 − 180 = 240 and its top
// is 1560 + (255 − 135) / 2 = 1620, and it measures 255 by 135.
TwipsRect PresenceLabelPlace(const LayerBoxEntry& box) {
  const TwipsRect boxPlace = LayerBoxPlace(box);
  // Centred on the box's row.
  return {boxPlace.left - kLabelLeftOfBox, boxPlace.top + (kBoxHeight - kLabelHeight) / 2,
          kLabelWidth, kLabelHeight};
}

// The number is a fixed offset with no range check. Layer 1 gives Label11, and RATS (layer 64)
// gives Label74.
int PresenceLabelNumber(int layerNumber) { return layerNumber + 10; }

}  // namespace laytint
