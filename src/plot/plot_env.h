#pragma once
// What the plotting code draws with during one plot.
#include <cmath>
#include <cstddef>
#include <vector>

#include "design/design_in_use.h"
#include "draw/canvas.h"
#include "draw/plot_options.h"
#include "layers/colour_palette.h"

namespace laytint {

// The nets a plot drew records of in net colours, for its key: the whole net numbers that have
// an entry in the net configuration (the others are black and have no name).
class NetsDrawn {
 public:
  void Note(double net, const NetColourNumbers& list) {
    if (!(net >= 1 && net < static_cast<double>(list.size()) && net == std::floor(net))) return;
    if (drawn_.size() < list.size()) drawn_.resize(list.size());
    drawn_[static_cast<std::size_t>(net)] = true;
  }
  // Adds the nets `other` noted.
  void Merge(const NetsDrawn& other) {
    if (drawn_.size() < other.drawn_.size()) drawn_.resize(other.drawn_.size());
    for (std::size_t net = 0; net < other.drawn_.size(); ++net) {
      if (other.drawn_[net]) drawn_[net] = true;
    }
  }
  // The net numbers, ascending.
  std::vector<std::size_t> Numbers() const {
    std::vector<std::size_t> numbers;
    for (std::size_t net = 0; net < drawn_.size(); ++net) {
      if (drawn_[net]) numbers.push_back(net);
    }
    return numbers;
  }

 private:
  std::vector<bool> drawn_;
};

// Where a pass stands in the design's sections: past a "#DATA" line, and done (past "#RATS").
// A pass that starts in the middle of the file is given the state the lines before would
// have left it in.
struct SectionState {
  bool inData = false;
  bool done = false;
  friend bool operator==(const SectionState&, const SectionState&) = default;
};

// How a pass starts: from the top of the file, or continuing another pass of the same kind
// that drew the lines before on a segment of its own. A continuing pass sets up nothing on its
// canvas: what it draws goes on from the state the pass before left.
struct PassStart {
  SectionState state;
  bool continues = false;
};

struct PlotEnv {
  Canvas& canvas;
  const PlotOptions& options;  // the plot's own copy
  const NetColourNumbers& netColours;
  NetsDrawn* netsDrawn = nullptr;  // null: no key asks for them
};

// In net colours, the record's net colour becomes current (set only when it is not already);
// otherwise nothing happens.
inline void ApplyNetColour(Canvas& canvas, const PlotOptions& options,
                           const NetColourNumbers& list, double net) {
  if (options.colouring != Colouring::NetColours) return;
  canvas.SelectColour(NetColour(list, net));
}

// The same for a record the pass draws: its net is one the key shows.
inline void ApplyDrawnNetColour(PlotEnv& env, double net) {
  if (env.options.colouring != Colouring::NetColours) return;
  env.canvas.SelectColour(NetColour(env.netColours, net));
  if (env.netsDrawn != nullptr) env.netsDrawn->Note(net, env.netColours);
}

// A colour argument of kKeepColour keeps the current colour; any other is a palette index
// that becomes the stroke colour, set as a step of its own.
inline constexpr double kKeepColour = -1;
inline void UseColour(Canvas& canvas, double colourIndex) {
  if (colourIndex != kKeepColour) canvas.RestateColour(PaletteColour(colourIndex));
}

}  // namespace laytint
