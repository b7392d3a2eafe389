#include "diff/drawn_elements.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "design/line_reader.h"
#include "design/record_fields.h"
#include "diff/element_canvas.h"
#include "diff/record_feed.h"
#include "plot/layer_pass_handlers.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// How often the reading says how far it is, in lines.
constexpr std::uint64_t kLinesPerReport = 4096;
// Net numbers beyond this are kept as this (no design has so many nets).
constexpr double kLargestNetNumber = 4.0e18;

// The net of a record that drew: field 4 of a LINE, ARC, SOP, VIA or PAD record; an SSS hole
// has none (its field 4 is a coordinate).
double RecordNetNumber(std::string_view line) {
  if (line.starts_with("SSS")) return 0;
  return ReadDecimal(LeadingField(line, 4));
}

}  // namespace

std::int32_t SaturatedCoordinate(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

PlotOptions ComparedDrawing() {
  PlotOptions options;
  options.display = Display::Solid;
  options.colouring = Colouring::Black;
  options.holes = HoleMarks::All;
  options.titleBlock = false;
  return options;
}

std::uint64_t NetKey(double net, const NetNames& names) {
  if (!(net >= 1)) return 0;
  const double number = std::floor(std::min(net, kLargestNetNumber));
  if (number == net && number < static_cast<double>(names.size())) {
    const std::string& name = names[static_cast<std::size_t>(number)];
    if (!name.empty()) return TextHash(name) | kNamedNetBit;
  }
  return static_cast<std::uint64_t>(number);
}

void CollectElements(const DesignInUse& design, const DesignSource& source,
                     std::span<const std::string> layers, std::vector<DrawnElement>& elements,
                     const std::function<void(std::uint64_t)>& bytesRead) {
  // Every record that draws becomes an element.
  class Collector final : public ElementCanvas {
   public:
    explicit Collector(std::vector<DrawnElement>& out) : out_(out) {}
    void EndRecord(std::uint32_t pass, RecordNet& net) override {
      if (!Drew()) return;
      const DrawnShape drawn = Shape();
      out_.push_back(DrawnElement{drawn.shape, net.Key(), SaturatedCoordinate(drawn.x),
                                  SaturatedCoordinate(drawn.y), pass});
    }

   private:
    std::vector<DrawnElement>& out_;
  };
  const PlotOptions options = ComparedDrawing();
  Collector canvas(elements);
  PlotEnv env{canvas, options, design.netColours, nullptr};
  std::deque<LayerPass> layerPasses;
  std::vector<RecordPass> passes;
  for (const std::string& layer : layers) {
    passes.push_back(RecordPass{&layerPasses.emplace_back(layer, env), nullptr, &canvas,
                                static_cast<std::uint32_t>(passes.size())});
  }
  HolePass holes(env);
  passes.push_back(RecordPass{nullptr, &holes, &canvas, static_cast<std::uint32_t>(layers.size())});
  FeedRecords(design, source, passes, bytesRead);
}

void FeedRecords(const DesignInUse& design, const DesignSource& source,
                 std::span<const RecordPass> passes,
                 const std::function<void(std::uint64_t)>& bytesRead) {
  class LineNet final : public RecordNet {
   public:
    explicit LineNet(const NetNames& names) : names_(names) {}
    void Set(std::string_view line) {
      line_ = line;
      read_ = false;
    }
    std::uint64_t Key() override {
      if (!read_) {
        key_ = NetKey(RecordNetNumber(line_), names_);
        read_ = true;
      }
      return key_;
    }

   private:
    const NetNames& names_;
    std::string_view line_;
    bool read_ = false;
    std::uint64_t key_ = 0;
  };

  // Which passes a line can concern, by the first byte of the line: a marker concerns every
  // pass; a LINE or ARC record only the passes of its layer (in black, a record of another
  // layer leaves a pass as it was); a VIA or PAD record the passes that draw pads and the hole
  // pass; a SOP or SSS record every pass; any other line none.
  std::vector<std::size_t> padPasses;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (passes[i].hole != nullptr || passes[i].layer->ShowsPads()) padPasses.push_back(i);
  }
  LineReader reader(source);
  PreviousField2 previous;
  SharedLine shared;
  LineNet net(design.netNames);
  std::string_view line;
  std::uint64_t sinceReport = 0;
  const auto feed = [&](const RecordPass& pass) {
    if (pass.layer != nullptr ? pass.layer->Done() : pass.hole->Done()) return;
    pass.canvas->BeginRecord();
    if (pass.layer != nullptr) {
      pass.layer->Feed(shared);
    } else {
      pass.hole->Feed(line);
    }
    pass.canvas->EndRecord(pass.pass, net);
  };
  const auto allDone = [&] {
    return std::all_of(passes.begin(), passes.end(), [](const RecordPass& pass) {
      return pass.layer != nullptr ? pass.layer->Done() : pass.hole->Done();
    });
  };
  while (reader.Next(line)) {
    shared.Set(line, previous.View());
    net.Set(line);
    switch (line.empty() ? '\0' : line[0]) {
      case '#':
        for (const RecordPass& pass : passes) feed(pass);
        if (allDone()) {
          // The read ends at "#RATS": the rest is read by no pass.
          source.CheckUnchanged();
          if (bytesRead) bytesRead(reader.FileSize());
          return;
        }
        break;
      case 'L':
      case 'A': {
        const std::string_view mask = shared.Field5();
        for (const RecordPass& pass : passes) {
          if (pass.layer != nullptr &&
              (pass.layer->LayerMask() == mask || !pass.layer->SkipsOtherLayersLines())) {
            feed(pass);
          }
        }
        break;
      }
      case 'V':
      case 'P':
        for (const std::size_t i : padPasses) feed(passes[i]);
        break;
      case 'S':
        for (const RecordPass& pass : passes) feed(pass);
        break;
      default:
        break;
    }
    previous.Take(line);
    if (++sinceReport >= kLinesPerReport) {
      sinceReport = 0;
      if (bytesRead) bytesRead(reader.BytesConsumed());
    }
  }
  // The read may end at "#RATS", before the reader's own check at the end of the file.
  source.CheckUnchanged();
  if (bytesRead) bytesRead(reader.FileSize());
}

}  // namespace laytint
