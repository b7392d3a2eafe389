#include "diff/drawn_elements.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "design/line_reader.h"
#include "design/record_fields.h"
#include "diff/element_canvas.h"
#include "diff/record_feed.h"
#include "layers/layer_table.h"
#include "plot/feed_passes.h"
#include "util/huge_pages.h"
#include "util/number_text.h"

namespace laytint {

// Every layer that can be chosen, once, and the holes: a pass set holds them all.
static_assert(kDrawingOrder.size() + 1 <= kMostPasses);

namespace {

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
  const std::uint64_t estimate = MostElements(design);
  if (estimate == 0 || estimate > elements.max_size() - elements.size()) return;
  try {
    elements.reserve(elements.size() + static_cast<std::size_t>(estimate));
    AdviseHugePages(elements.data() + elements.size(),
                    (elements.capacity() - elements.size()) * sizeof(DrawnElement));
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

std::uint64_t MostElements(const DesignInUse& design) {
  const SectionOffsets& sections = design.sections;
  if (!sections.file) return 0;
  const std::uint64_t begin = sections.data.value_or(0);
  const std::uint64_t end = sections.rats.value_or(sections.file->size);
  return end > begin ? (end - begin) / kLeastBytesPerElement : 0;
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
  Collector canvas(elements, leftOut);
  LeftOutTally calls;  // the records are what is told
  canvas.CountLeftOutIn(calls);
  canvas.CheckWrittenOn(CheckedPage(design, style), style);
  std::vector<RecordPass> passes;
  for (const std::string& layer : layers) {
    passes.push_back(RecordPass{layer, &canvas, static_cast<std::uint32_t>(passes.size())});
  }
  passes.push_back(RecordPass{{}, &canvas, static_cast<std::uint32_t>(layers.size())});
  FeedRecords(design, source, passes, bytesRead);
}

void FeedRecords(const DesignInUse& design, const DesignSource& source,
                 std::span<const RecordPass> passes,
                 const std::function<void(std::uint64_t)>& bytesRead) {
  // Each record's net, read from its line only when a canvas asks for it.
  class LineNet final : public RecordNet {
   public:
    explicit LineNet(const NetNames& names) : names_(names), keysByNumber_(names.size()) {}
    void Set(std::string_view line, std::uint64_t lineNumber) {
      if (lineNumber == lineNumber_ && line.data() == line_.data()) return;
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
  // Around each record a pass is fed, its canvas's BeginRecord and EndRecord.
  class ToCanvases final : public RecordHook {
   public:
    ToCanvases(std::span<const RecordPass> passes, const NetNames& names)
        : passes_(passes), net_(names) {}
    void BeginRecord(std::size_t pass) override { passes_[pass].canvas->BeginRecord(); }
    void EndRecord(std::size_t pass, std::string_view line, std::uint64_t lineNumber) override {
      net_.Set(line, lineNumber);
      passes_[pass].canvas->EndRecord(passes_[pass].pass, net_);
    }

   private:
    std::span<const RecordPass> passes_;
    LineNet net_;
  };
  std::vector<RecordPassRequest> requests;
  for (const RecordPass& pass : passes)
    requests.push_back(RecordPassRequest{pass.layer, pass.canvas});
  ToCanvases hook(passes, design.netNames);
  const PlotOptions options = ComparedDrawing();
  LeftOutTally calls;  // the canvases tell the records they leave out
  ProgressFn progress;
  if (bytesRead) progress = [&bytesRead](std::uint64_t done, std::uint64_t) { bytesRead(done); };
  FeedRecordByRecord(source, options, design.netColours, requests, hook, calls, progress);
}

}  // namespace laytint
