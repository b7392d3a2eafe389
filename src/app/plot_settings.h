#pragma once
// The operator's choices that a save works from; every field is named after the window
// control that sets it. A save works on its own copy, taken when it starts.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

struct PlotSettings {
  // Layer identifiers, each followed by one space, in the fixed order of kLayerListOrder.
  std::string LayerList = "OUTLB ";
  bool OPT1 = true;          // solid display ("ベタ表示")
  bool OPT2 = false;         // mirror image, bottom view ("ミラー")
  bool OPT3 = false;         // net (rats) colours ("ラッツカラ-表示")
  char HoleMode = '1';       // '0' none, '1' holes, '2' holes by layer
  bool LAYER_Check = false;  // layer colours ("レイヤー色表示")
  int OBOE = 1;              // title block ("覚書")
  bool RATMITUDOBTN = false; // rats density map ("ラッツ密度")
  bool METAL_CHK_OFF = false;// no metal-mask check crosses
  double TextBox1 = 0.0001;  // single-line width, mm ("単線処理幅")
  double BAIRITU = 1;        // scale ("倍寸"), above 0 and at most 10
  std::string FILEMEI = "FILE";  // output-name suffix (UTF-8)
};

// The drawing order of a save: the rows of the layer table that a window box selects.
extern const std::array<std::string_view, 57> kLayerListOrder;

// Whether a window box selects this identifier (it is in kLayerListOrder).
bool IsSelectableLayer(std::string_view identifier);

// The boxes of the window that a save reads when it starts.
struct WindowTicks {
  std::set<std::string, std::less<>> layers;  // ticked layer identifiers, any order
  bool OPT1 = true;
  bool OPT2 = false;
  bool OPT3 = false;
  bool OPT4 = true;
  bool NCIVH = false;
  bool LAYER_Check = false;
};

// Builds LayerList in the fixed order and copies the option flags; NCIVH wins over OPT4.
void TakeSaveSettings(const WindowTicks& ticks, PlotSettings& settings);

// LayerList split at its spaces, without the empty last element.
std::vector<std::string> SplitLayerList(std::string_view layerList);

}  // namespace laytint
