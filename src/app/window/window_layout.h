#pragma once
// The window's controls: name, kind, caption and place. Places are in twips (1/1440 inch) of
// the client area, below the menu bar; the window turns them into pixels for the screen's DPI.
#include <array>
#include <string_view>

#include <QRect>

namespace laytint {

inline constexpr double kTwipsPerInch = 1440;

struct TwipsRect {
  int left;
  int top;
  int width;
  int height;
};

// Rounded at the edges, so that controls that touch in twips touch in pixels.
QRect TwipsToPixels(const TwipsRect& place, double dotsPerInch);
int TwipsToPixels(int twips, double dotsPerInch);

inline constexpr int kClientWidthTwips = 5085;
inline constexpr int kClientHeightTwips = 8625;

// "LAYTINT50.1", two ideographic spaces, two spaces, "MOREVA".
inline constexpr std::string_view kWindowCaption = "LAYTINT50.1\u3000\u3000  MOREVA";
inline constexpr std::string_view kFileReadCaption = "ファイル読込";
inline constexpr std::string_view kSaveCaption = "PDF save";
inline constexpr std::string_view kSavingCaption = "変換中";
inline constexpr std::string_view kSavedCaption = "PDF Save";  // capital S after a save

enum class ControlKind { Label, TextBox, CheckBox, Button, Line };

struct ControlEntry {
  std::string_view name;
  ControlKind kind;
  std::string_view caption;  // design-time caption or text
  TwipsRect place;
};

// Every control other than the layer boxes and their presence labels.
extern const std::array<ControlEntry, 24> kFormControls;

// What a click on a layer box does besides its beep.
enum class LayerClick {
  Suffix,    // puts its suffix into FILEMEI when it becomes ticked
  BeepOnly,  // nothing else
  Ignored,   // no handler at all, not even a beep
};

struct LayerBoxEntry {
  std::string_view name;
  std::string_view caption;
  std::string_view layer;  // identifier in the layer table
  int number;              // layer number whose presence its label shows
  LayerClick click;
  std::string_view suffix;  // with LayerClick::Suffix
  int column;               // 0..3
  int row;                  // 0 from the top
};

extern const std::array<LayerBoxEntry, 57> kLayerBoxes;

TwipsRect LayerBoxPlace(const LayerBoxEntry& box);
TwipsRect PresenceLabelPlace(const LayerBoxEntry& box);

// "Label" followed by number + 10: Label11..Label54, Label59..Label70, Label74.
int PresenceLabelNumber(int layerNumber);

// The controls' font: a Japanese one that the setup installs. Its Latin letters are wider than
// those of the form's own 9-point face, so 8 points keep every caption within its control.
inline constexpr std::string_view kFontFamily = "Noto Sans CJK JP";
inline constexpr int kFontPoints = 8;

// A thin progress bar below EXIT, shown while work runs in the background.
inline constexpr TwipsRect kProgressPlace{240, 8505, 4575, 75};

}  // namespace laytint
