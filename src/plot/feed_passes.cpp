#include "plot/feed_passes.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "design/line_reader.h"
#include "util/errors.h"
#include "util/ranges_in_order.h"

namespace laytint {

namespace {

// Told nothing: the passes of a plot are fed without a look at each record.
struct NoRecordHook {
  void BeginRecord(std::size_t /*pass*/) {}
  void EndRecord(std::size_t /*pass*/) {}
};

// A RecordHook told about each record of the line at hand.
class LineRecordHook {
 public:
  explicit LineRecordHook(RecordHook& hook) : hook_(hook) {}
  void Set(std::string_view line, std::uint64_t lineNumber) {
    line_ = line;
    lineNumber_ = lineNumber;
  }
  void BeginRecord(std::size_t pass) { hook_.BeginRecord(pass); }
  void EndRecord(std::size_t pass) { hook_.EndRecord(pass, line_, lineNumber_); }

 private:
  RecordHook& hook_;
  std::string_view line_;
  std::uint64_t lineNumber_ = 0;
};

// The passes one thread feeds, with what their lines share.
class PassGroup {
 public:
  PassGroup() = default;
  PassGroup(const PassGroup&) = delete;  // it points into itself
  PassGroup& operator=(const PassGroup&) = delete;

  void Add(const FedPass& pass, LeftOutTally& tally) {
    const std::size_t index = passes_.size();
    passes_.push_back(pass);
    pass.canvas->CountLeftOutIn(tally);
    // A copy of a pass that starts past "#RATS" (a range that begins there) takes no line at
    // all: what follows may hold records of any kind.
    if (pass.layer != nullptr ? pass.layer->Done() : pass.hole->Done()) return;
    if (pass.layer != nullptr) {
      const Layer layer{pass.layer, index};
      layers_.push_back(layer);
      if (pass.layer->SkipsOtherLayersLines()) {
        byMask_[pass.layer->LayerMask()].push_back(layer);
      } else {
        everyLineRecord_.push_back(layer);
      }
      if (pass.layer->ShowsPads()) padLayers_.push_back(layer);
      padsShown_ = padsShown_ || pass.layer->ShowsPads();
    } else {
      holes_.push_back(Hole{pass.hole, index});
    }
  }

  bool Done() const { return layers_.empty() && holes_.empty(); }

  // A line before the first fed: all the passes need of it is its field 2.
  void TakePrevious(std::string_view line) {
    if (padsShown_) previous_.Take(line);
  }
  // What the passes know of the lines fed so far: their sections, and the line before.
  std::vector<SectionState> States() const {
    std::vector<SectionState> states;
    for (const FedPass& pass : passes_) {
      states.push_back(pass.layer != nullptr ? pass.layer->State() : pass.hole->State());
    }
    return states;
  }
  bool ShowsPads() const { return padsShown_; }
  std::string_view Previous() const { return previous_.View(); }

  // One line to every pass not done yet, `hook` told around each pass's record (by the pass's
  // place among those added). Returns whether a drawing call was left out.
  template <typename Hook = NoRecordHook>
  bool Feed(std::string_view line, LeftOutTally& tally, Hook hook = {}) {
    shared_.Set(line, previous_.View());
    const std::uint64_t before = tally.drawingCalls;
    const auto feedLayer = [&](const Layer& layer) {
      hook.BeginRecord(layer.index);
      layer.pass->Feed(shared_);
      hook.EndRecord(layer.index);
    };
    bool someDone = false;
    if (!line.empty() && (line[0] == 'L' || line[0] == 'A')) {
      // A LINE or ARC record goes to the passes of the layer its field 5 names (no such record
      // ends a pass), and to those that take every record; a hole pass draws nothing of it.
      for (const Layer& layer : everyLineRecord_) {
        if (!layer.pass->Done()) feedLayer(layer);
      }
      if (!byMask_.empty()) {
        // Records of one layer mostly follow each other: the last mask's passes are kept.
        const std::string_view mask = shared_.Field5();
        if (lastMask_ == nullptr || lastMask_->first != mask) {
          const auto own = byMask_.find(mask);
          lastMask_ = own != byMask_.end() ? &*own : nullptr;
        }
        if (lastMask_ != nullptr) {
          for (const Layer& layer : lastMask_->second) {
            if (!layer.pass->Done()) feedLayer(layer);
          }
        }
      }
    } else if (!line.empty() && (line[0] == 'V' || line[0] == 'P')) {
      // A VIA or PAD record (no such record ends a pass) draws on the passes that show pads and
      // makes holes.
      for (const Layer& layer : padLayers_) feedLayer(layer);
      // A pass in layer colours that shows no pads draws nothing of it, but its colour comes
      // back at it as at every record.
      for (const Layer& layer : everyLineRecord_) {
        if (!layer.pass->ShowsPads() && !layer.pass->Done()) feedLayer(layer);
      }
      for (const Hole& hole : holes_) {
        hook.BeginRecord(hole.index);
        hole.pass->Feed(line);
        hook.EndRecord(hole.index);
      }
    } else if (!line.empty() && (line[0] == '#' || line[0] == 'S')) {
      // A marker (which may end a pass) or a SOP or SSS record concerns every pass.
      for (const Layer& layer : layers_) {
        feedLayer(layer);
        someDone = someDone || layer.pass->Done();
      }
      for (const Hole& hole : holes_) {
        hook.BeginRecord(hole.index);
        hole.pass->Feed(line);
        hook.EndRecord(hole.index);
        someDone = someDone || hole.pass->Done();
      }
    } else {
      // No pass draws anything of any other line (empty, or of no kind a pass knows), but the
      // colour of a pass in layer colours comes back at it as at every record: at the end of a
      // file without "#RATS" nothing else would state it.
      for (const Layer& layer : everyLineRecord_) {
        if (!layer.pass->Done()) feedLayer(layer);
      }
    }
    if (someDone) {
      std::erase_if(layers_, [](const Layer& layer) { return layer.pass->Done(); });
      std::erase_if(padLayers_, [](const Layer& layer) { return layer.pass->Done(); });
      std::erase_if(holes_, [](const Hole& hole) { return hole.pass->Done(); });
    }
    if (padsShown_) previous_.Take(line);
    return tally.drawingCalls != before;
  }

 private:
  struct Layer {
    LayerPass* pass;
    std::size_t index;  // among the passes added
  };
  struct Hole {
    HolePass* pass;
    std::size_t index;
  };

  std::vector<FedPass> passes_;
  std::vector<Layer> layers_;     // those not done
  std::vector<Layer> padLayers_;  // those of them that show pads
  std::vector<Hole> holes_;
  // Every layer pass, by what it takes of LINE and ARC records: those of its layer's mask only,
  // or every one.
  using ByMask = std::unordered_map<std::string_view, std::vector<Layer>>;
  ByMask byMask_;
  const ByMask::value_type* lastMask_ = nullptr;  // that of the last such record, if a pass's
  std::vector<Layer> everyLineRecord_;
  bool padsShown_ = false;
  // What several passes read of a line is worked out once for all of them.
  SharedLine shared_;
  PreviousField2 previous_;
};

void FeedOnThisThread(const DesignSource& source, const std::vector<FedPass>& passes,
                      LeftOutTally& leftOut, const ProgressFn& progress,
                      RecordHook* hook = nullptr) {
  PassGroup group;
  LeftOutTally tally;
  for (const FedPass& pass : passes) group.Add(pass, tally);
  LineReader design(source);
  std::string_view line;
  int sinceYield = 0;
  while (!group.Done() && design.Next(line)) {
    // A record counts once, however many passes leave it out.
    bool leftOutCall = false;
    if (hook != nullptr) {
      LineRecordHook told(*hook);
      told.Set(line, design.LineNumber());
      leftOutCall = group.Feed(line, tally, told);
    } else {
      leftOutCall = group.Feed(line, tally);
    }
    if (leftOutCall) leftOut.NoteRecord(design.LineNumber());
    if (++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
  }
  leftOut.drawingCalls += tally.drawingCalls;
  if (progress) progress(design.FileSize(), design.FileSize());
}

// Many passes: split into groups, each fed every line in order on a thread of its own
// (RangesInOrder), reading the design itself through the one open file. Reading a line costs
// little beside drawing it, and no group waits for another.
class GroupFeed {
 public:
  GroupFeed(const std::vector<FedPass>& passes, unsigned threads) : groups_(threads) {
    // Round robin in drawing order: neighbouring layers, often alike in size, go apart.
    for (std::size_t i = 0; i < passes.size(); ++i) {
      Group& group = groups_[i % threads];
      group.passes.Add(passes[i], group.tally);
    }
  }

  void Run(const DesignSource& source, LeftOutTally& leftOut, const ProgressFn& progress) {
    const std::uint64_t fileSize = StampOf(source).value_or(FileStamp{}).size;
    RangesInOrder run(groups_.size(), progress, fileSize);
    const std::vector<std::exception_ptr> failures =
        run.Run([&](std::size_t g) { Feed(g, source, run); });
    // Every group reads the same lines: the first failure in group order is the file's.
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    if (progress) progress(fileSize, fileSize);
    // A record counts once, however many passes (in however many groups) leave it out.
    std::vector<std::uint64_t> lines;
    for (const Group& group : groups_) {
      leftOut.drawingCalls += group.tally.drawingCalls;
      lines.insert(lines.end(), group.leftOutLines.begin(), group.leftOutLines.end());
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const std::uint64_t number : lines) leftOut.NoteRecord(number);
  }

 private:
  // What one group's thread owns: its passes and what they yield.
  struct Group {
    PassGroup passes;
    LeftOutTally tally;
    std::vector<std::uint64_t> leftOutLines;
  };

  void Feed(std::size_t g, const DesignSource& source, RangesInOrder& run) {
    Group& group = groups_[g];
    LineReader design(source);
    // The report is the mean of the groups' reading: each goes through the whole file.
    const std::uint64_t share = groups_.size();
    std::string_view line;
    int sinceReport = 0;
    while (!group.passes.Done() && design.Next(line)) {
      if (group.passes.Feed(line, group.tally)) group.leftOutLines.push_back(design.LineNumber());
      if (++sinceReport >= kLinesPerYield) {
        sinceReport = 0;
        run.Report(g, design.BytesConsumed() / share);
      }
    }
  }

  std::deque<Group> groups_;
};

// Unless threads are asked for, no range is smaller than this: a small design is not worth
// the threads (and a machine of many cores would cut it into slivers).
constexpr std::uint64_t kSmallestRange = std::uint64_t{2} << 20;
// The lines a range reads before its first, to learn the line before it: the longest line
// there can be, and its terminator.
constexpr std::uint64_t kLeadInBytes = LineReader::kMaxLineBytes + 2;
// A copy of every pass for each range of the file, each range read and fed on a thread of its
// own (RangesInOrder); the copies' states are checked against each other in file order once all
// are done.
class RangeFeed {
 public:
  // `source` is opened: every range reads the one file.
  RangeFeed(const DesignSource& source, const std::vector<FedPass>& passes, const FeedShape& shape)
      : source_(source), cuts_(shape.cuts), ranges_(shape.Ranges()) {
    for (const FedPass& pass : passes)
      ranges_[pass.range].group.Add(pass, ranges_[pass.range].tally);
    for (Range& range : ranges_) range.startStates = range.group.States();
  }

  void Run(LeftOutTally& leftOut, const ProgressFn& progress) {
    // The size the ranges are cut by and read to; the readers fail when the file's differs.
    fileSize_ = StampOf(source_).value_or(FileStamp{}).size;
    path_ = source_.path;
    RangesInOrder run(ranges_.size(), progress, fileSize_);
    const std::vector<std::exception_ptr> failures = run.Run([&](std::size_t r) { Feed(r, run); });
    for (std::size_t r = 0; r < ranges_.size(); ++r) ranges_[r].failure = failures[r];
    if (progress) progress(fileSize_, fileSize_);
    Join(leftOut);
  }

 private:
  // What one range's thread owns: its copies of the passes and all they yield.
  struct Range {
    PassGroup group;
    LeftOutTally tally;
    std::vector<SectionState> startStates;
    std::string previousAtStart;              // field 2 of the line before the range's first
    std::uint64_t leadIn = 0;                 // lines read before the range's first
    std::vector<std::uint64_t> leftOutLines;  // counted from the range's first line
    std::uint64_t lines = 0;                  // lines of the range fed
    bool complete = false;                    // fed to its end, or until every pass was done
    std::exception_ptr failure;
  };

  std::uint64_t Begin(std::size_t r) const { return r == 0 ? 0 : cuts_[r - 1]; }
  std::uint64_t End(std::size_t r) const {
    return r + 1 < ranges_.size() ? cuts_[r] : std::numeric_limits<std::uint64_t>::max();
  }

  void Feed(std::size_t r, RangesInOrder& run) {
    Range& range = ranges_[r];
    if (range.group.Done()) {  // starts past "#RATS"
      range.complete = true;
      return;
    }
    const std::uint64_t begin = Begin(r);
    LineReader design(source_, begin > kLeadInBytes ? begin - kLeadInBytes : 0, End(r));
    std::string_view line;
    bool more = design.Next(line);
    // The lines before the range only tell the passes the line before its first.
    for (; more && design.LineOffset() < begin; more = design.Next(line)) {
      ++range.leadIn;
      range.group.TakePrevious(line);
    }
    range.previousAtStart = range.group.Previous();
    int sinceReport = 0;
    for (; more && !range.group.Done(); more = design.Next(line)) {
      if (range.group.Feed(line, range.tally)) {
        range.leftOutLines.push_back(design.LineNumber() - range.leadIn);
      }
      if (++sinceReport >= kLinesPerYield) {
        sinceReport = 0;
        run.Report(r, design.LineOffset() - begin);
      }
    }
    range.lines = design.LineNumber() - range.leadIn;
    range.complete = true;
  }

  // The ranges put together in file order, as one read from the top would have fed them.
  void Join(LeftOutTally& leftOut) {
    std::uint64_t linesBefore = 0;
    std::vector<std::uint64_t> lines;
    for (std::size_t r = 0; r < ranges_.size(); ++r) {
      Range& range = ranges_[r];
      if (range.failure) {
        try {
          std::rethrow_exception(range.failure);
        } catch (const LaytintError& error) {
          // A range counts its lines from its own reading; the message counts from the file's.
          if (error.Line() != 0 && r != 0) {
            throw LineTooLongError(error.Path(), linesBefore + error.Line() - range.leadIn,
                                   LineReader::kMaxLineBytes);
          }
          throw;
        }
      }
      if (r > 0) CheckContinues(ranges_[r - 1], range);
      for (const std::uint64_t line : range.leftOutLines) lines.push_back(linesBefore + line);
      leftOut.drawingCalls += range.tally.drawingCalls;
      linesBefore += range.lines;
    }
    // A record counts once, however many passes leave it out.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const std::uint64_t number : lines) leftOut.NoteRecord(number);
  }

  // The passes of `next` started where those of `before` ended: else the file is not what the
  // load found in it, and the drawing is of no one version of it.
  void CheckContinues(const Range& before, const Range& next) const {
    const bool startsDone = std::all_of(next.startStates.begin(), next.startStates.end(),
                                        [](const SectionState& state) { return state.done; });
    const bool same =
        before.complete && before.group.States() == next.startStates &&
        (startsDone || !next.group.ShowsPads() || before.group.Previous() == next.previousAtStart);
    if (!same) throw ChangedWhileReadError(path_, fileSize_);
  }

  const DesignSource& source_;
  const std::vector<std::uint64_t>& cuts_;
  std::deque<Range> ranges_;
  std::uint64_t fileSize_ = 0;
  std::string path_;
};

}  // namespace

PassStart FeedShape::RangeStart(std::size_t range, const SectionOffsets& sections) const {
  if (range == 0) return {};
  // The range begins with the first line at or after its cut: a section line before it lies
  // before the cut.
  const std::uint64_t begin = cuts[range - 1];
  return PassStart{
      {sections.data && *sections.data < begin, sections.rats && *sections.rats < begin}, true};
}

FeedShape ShapeFeed(unsigned requested, std::size_t passes, std::uint64_t fileSize,
                    const SectionOffsets& sections) {
  const unsigned threads =
      requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  if (threads <= 1 || passes == 0) return {};
  if (passes >= 2 * std::size_t{threads}) return {threads, {}};
  // A range can only start in the right state when the load saw where the data begins.
  const auto ranges =
      requested != 0
          ? threads
          : static_cast<unsigned>(std::min<std::uint64_t>(threads, fileSize / kSmallestRange));
  if (sections.data && ranges > 1) {
    FeedShape shape;
    for (unsigned r = 1; r < ranges; ++r) shape.cuts.push_back(fileSize * r / ranges);
    return shape;
  }
  if (requested != 0) {
    return {static_cast<unsigned>(std::min<std::size_t>(threads, passes)), {}};
  }
  return {};
}

namespace {

// While fed, each canvas counts what it leaves out into the tally of the thread that feeds it,
// which the feed owns and adds to `leftOut` at the end; after it, whatever way the feed ends,
// the canvases count into `leftOut` again, the caller's.
struct CountIntoCallers {
  const std::vector<FedPass>& passes;
  LeftOutTally& leftOut;
  ~CountIntoCallers() {
    for (const FedPass& pass : passes) pass.canvas->CountLeftOutIn(leftOut);
  }
};

}  // namespace

void FeedPasses(const DesignSource& anySource, const std::vector<FedPass>& passes,
                LeftOutTally& leftOut, const ProgressFn& progress, const FeedShape& shape) {
  const CountIntoCallers countIntoCallers{passes, leftOut};
  const DesignSource source = anySource.Opened();
  if (shape.Ranges() > 1) {
    RangeFeed feed(source, passes, shape);
    feed.Run(leftOut, progress);
  } else if (shape.groups > 1) {
    GroupFeed feed(passes,
                   static_cast<unsigned>(std::min<std::size_t>(shape.groups, passes.size())));
    feed.Run(source, leftOut, progress);
  } else {
    FeedOnThisThread(source, passes, leftOut, progress);
  }
  source.CheckUnchanged();
}

void FeedRecordByRecord(const DesignSource& anySource, const PlotOptions& options,
                        const NetColourNumbers& netColours,
                        std::span<const RecordPassRequest> requests, RecordHook& hook,
                        LeftOutTally& leftOut, const ProgressFn& progress) {
  std::deque<PlotEnv> envs;
  std::deque<LayerPass> layers;
  std::deque<HolePass> holes;
  std::vector<FedPass> passes;
  for (const RecordPassRequest& request : requests) {
    PlotEnv& env = envs.emplace_back(PlotEnv{*request.canvas, options, netColours, nullptr});
    FedPass& pass = passes.emplace_back();
    pass.canvas = request.canvas;
    if (request.layer.empty()) {
      pass.hole = &holes.emplace_back(env);
    } else {
      pass.layer = &layers.emplace_back(request.layer, env);
    }
  }
  const CountIntoCallers countIntoCallers{passes, leftOut};
  const DesignSource source = anySource.Opened();
  FeedOnThisThread(source, passes, leftOut, progress, &hook);
  source.CheckUnchanged();
}

}  // namespace laytint
