#include "diff/drawn_elements.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <new>

#include "design/line_reader.h"
#include "design/record_fields.h"
#include "diff/element_canvas.h"
#include "diff/record_feed.h"
#include "layers/layer_table.h"
#include "plot/layer_pass_handlers.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "util/number_text.h"

namespace laytint {

// Every layer that can be chosen, once, and the holes: a pass set holds them all.
static_assert(kDrawingOrder.size() + 1 <= kMostPasses);

namespace {

// How often the reading says how far it is, in lines.
constexpr std::uint64_t kLinesPerReport = 4096;
// Net numbers beyond this are kept as this (no design has so many nets).
constexpr double kLargestNetNumber = 4.0e18;
// Fewer bytes of the data section than any design of ours spends on an element: a track-heavy
// one spends some 23, one mostly of pads and vias some 30 (a pad's copper on the outer layers,
// its inner pads, its resist opening and its hole are an element each, whatever the layers).
constexpr std::uint64_t kLeastBytesPerElement = 12;

// Room for the elements of `design` before they are read: a vector grown by doubling would copy
// them all near the end, the copy held beside them, and touch every page twice. Room reserved
// past the elements costs no memory, since pages never written are never mapped in.
void ReserveElements(const DesignInUse& design, std::vector<DrawnElement>& elements) {
  const SectionOffsets& sections = design.sections;
  if (!sections.file) return;
  const std::uint64_t begin = sections.data.value_or(0);
  const std::uint64_t end = sections.rats.value_or(sections.file->size);
  if (end <= begin) return;
  const std::uint64_t estimate = (end - begin) / kLeastBytesPerElement;
  if (estimate > elements.max_size() - elements.size()) return;
  try {
    elements.reserve(elements.size() + static_cast<std::size_t>(estimate));
  } catch (const std::bad_alloc&) {
    // No room to be had at once: the vector grows as it goes.
  }
}

// The net of a record that drew: field 4 of a LINE, ARC, SOP, VIA or PAD record; an SSS hole
// has none (its field 4 is a coordinate).
double RecordNetNumber(std::string_view line) {
  if (line.starts_with("SSS")) return 0;
  return ReadDecimal(LeadingField(line, 4));
}

}  // namespace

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

PageSetup CheckedPage(const DesignInUse& design, const CanvasStyle& style) {
  return SetUpPage(design.extents, style.scale);
}

void CollectElements(const DesignInUse& design, const DesignSource& source,
                     std::span<const std::string> layers, const CanvasStyle& style,
                     std::vector<DrawnElement>& elements, LeftOutTally& leftOut,
                     const std::function<void(std::uint64_t)>& bytesRead) {
  // Every record that draws becomes an element; the passes that draw a record alike share one.
  class Collector final : public ElementCanvas {
   public:
    Collector(std::vector<DrawnElement>& out, LeftOutTally& leftOut)
        : out_(out), leftOut_(leftOut) {}
    void EndRecord(std::uint32_t pass, RecordNet& net) override {
      if (RecordLeftOut()) {
        // Once for each record, however many passes leave it out.
        if (leftOut_.records == 0 || net.Line() != leftOutLine_) {
          leftOutLine_ = net.Line();
          leftOut_.NoteRecord(leftOutLine_);
        }
        return;
      }
      if (!Drew()) return;
      if (OnNewLine(net)) lineStart_ = out_.size();
      const DrawnShape drawn = Shape();
      // A record draws a handful of distinct drawings at most (a pad: its copper, its resist
      // opening, its plane clearance...): a look over the record's own is short.
      for (std::size_t i = lineStart_; i < out_.size(); ++i) {
        DrawnElement& element = out_[i];
        if (element.shape == drawn.shape && element.x == drawn.x && element.y == drawn.y) {
          element.passes |= PassBit(pass);
          return;
        }
      }
      out_.push_back(DrawnElement{drawn.shape, net.Key(), drawn.x, drawn.y, PassBit(pass)});
    }

   private:
    std::vector<DrawnElement>& out_;
    LeftOutTally& leftOut_;
    std::uint64_t leftOutLine_ = 0;
    std::size_t lineStart_ = 0;  // the first element of the record's line
  };
  ReserveElements(design, elements);
  const PlotOptions options = ComparedDrawing();
  Collector canvas(elements, leftOut);
  LeftOutTally calls;  // the records are what is told
  canvas.CountLeftOutIn(calls);
  canvas.CheckWrittenOn(CheckedPage(design, style), style);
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
    explicit LineNet(const NetNames& names) : names_(names), keysByNumber_(names.size()) {}
    void Set(std::string_view line, std::uint64_t lineNumber) {
      line_ = line;
      read_ = false;
      lineNumber_ = lineNumber;
    }
    std::uint64_t Line() const override { return lineNumber_; }
    std::uint64_t Key() override {
      if (!read_) {
        key_ = KeyOf(RecordNetNumber(line_));
        read_ = true;
      }
      return key_;
    }

   private:
    // A named net's key hashes its name: found once for each net the configuration holds.
    std::uint64_t KeyOf(double net) {
      if (!(net >= 1 && net < static_cast<double>(keysByNumber_.size()) &&
            net == std::floor(net))) {
        return NetKey(net, names_);
      }
      std::uint64_t& key = keysByNumber_[static_cast<std::size_t>(net)];
      if (key == 0) key = NetKey(net, names_);  // no net numbered 1 or more has key 0
      return key;
    }

    const NetNames& names_;
    std::vector<std::uint64_t> keysByNumber_;
    std::string_view line_;
    bool read_ = false;
    std::uint64_t key_ = 0;
    std::uint64_t lineNumber_ = 0;
  };

  // Which passes a line can concern, by the first byte of the line: a marker concerns every
  // pass; a LINE or ARC record only the passes of its layer (in black, a record of another
  // layer leaves a pass as it was); a VIA or PAD record the passes that draw pads and the hole
  // pass; a SOP or SSS record every pass; any other line none.
  std::vector<std::size_t> padPasses;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    if (passes[i].hole != nullptr || passes[i].layer->ShowsPads()) padPasses.push_back(i);
  }
  // The passes of a LINE or ARC record, by its layer mask (field 5), in pass order: found once
  // for each mask the passes have, instead of every pass's mask compared for every record.
  struct MaskPasses {
    std::string_view mask;
    std::vector<std::size_t> passes;
  };
  std::vector<MaskPasses> byMask;
  std::vector<std::size_t> anyMask;  // the passes of a mask that no pass skips for
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const LayerPass* layer = passes[i].layer;
    if (layer == nullptr) continue;
    if (!layer->SkipsOtherLayersLines()) {
      anyMask.push_back(i);
      for (MaskPasses& entry : byMask) entry.passes.push_back(i);
      continue;
    }
    const auto same = std::find_if(byMask.begin(), byMask.end(), [&](const MaskPasses& entry) {
      return entry.mask == layer->LayerMask();
    });
    if (same != byMask.end()) {
      same->passes.push_back(i);
    } else {
      MaskPasses& entry = byMask.emplace_back(MaskPasses{layer->LayerMask(), anyMask});
      entry.passes.push_back(i);
    }
  }
  const MaskPasses* lastMask = nullptr;  // consecutive records mostly share their layer
  const auto passesOfMask = [&](std::string_view mask) -> const std::vector<std::size_t>& {
    if (lastMask != nullptr && lastMask->mask == mask) return lastMask->passes;
    for (const MaskPasses& entry : byMask) {
      if (entry.mask == mask) {
        lastMask = &entry;
        return entry.passes;
      }
    }
    return anyMask;
  };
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
    net.Set(line, reader.LineNumber());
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
        for (const std::size_t i : passesOfMask(shared.Field5())) feed(passes[i]);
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
