#include "plot/feed_passes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "design/line_reader.h"
#include "util/errors.h"

namespace laytint {

namespace {

// The passes one thread feeds, with what their lines share.
class PassGroup {
 public:
  void Add(const FedPass& pass, LeftOutTally& tally) {
    passes_.push_back(pass);
    if (pass.layer != nullptr) {
      layers_.push_back(pass.layer);
      if (pass.layer->SkipsOtherLayersLines()) {
        byMask_[pass.layer->LayerMask()].push_back(pass.layer);
      } else {
        everyLineRecord_.push_back(pass.layer);
      }
      padsShown_ = padsShown_ || pass.layer->ShowsPads();
    } else {
      holes_.push_back(pass.hole);
    }
    pass.canvas->CountLeftOutIn(tally);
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

  // One line to every pass not done yet. Returns whether a drawing call was left out.
  bool Feed(std::string_view line, LeftOutTally& tally) {
    shared_.Set(line, previous_.View());
    const std::uint64_t before = tally.drawingCalls;
    bool someDone = false;
    if (!line.empty() && (line[0] == 'L' || line[0] == 'A')) {
      // A LINE or ARC record goes to the passes of the layer its field 5 names (no such record
      // ends a pass), and to those that take every record.
      for (LayerPass* pass : everyLineRecord_) {
        if (!pass->Done()) pass->Feed(shared_);
      }
      if (!byMask_.empty()) {
        const auto own = byMask_.find(shared_.Field5());
        if (own != byMask_.end()) {
          for (LayerPass* pass : own->second) {
            if (!pass->Done()) pass->Feed(shared_);
          }
        }
      }
    } else {
      for (LayerPass* pass : layers_) {
        pass->Feed(shared_);
        someDone = someDone || pass->Done();
      }
    }
    for (HolePass* pass : holes_) {
      pass->Feed(line);
      someDone = someDone || pass->Done();
    }
    if (someDone) {
      std::erase_if(layers_, [](const LayerPass* pass) { return pass->Done(); });
      std::erase_if(holes_, [](const HolePass* pass) { return pass->Done(); });
    }
    if (padsShown_) previous_.Take(line);
    return tally.drawingCalls != before;
  }

 private:
  std::vector<FedPass> passes_;
  std::vector<LayerPass*> layers_;  // those not done
  std::vector<HolePass*> holes_;
  // Every layer pass, by what it takes of LINE and ARC records: those of its layer's mask only,
  // or every one.
  std::unordered_map<std::string_view, std::vector<LayerPass*>> byMask_;
  std::vector<LayerPass*> everyLineRecord_;
  bool padsShown_ = false;
  // What several passes read of a line is worked out once for all of them.
  SharedLine shared_;
  PreviousField2 previous_;
};

// Lines copied out of the reader's buffer for the workers.
struct Batch {
  std::string bytes;
  std::vector<std::uint32_t> ends;  // end of each line in `bytes`
  std::uint64_t firstLine = 0;      // line number of the first
  std::size_t groupsLeft = 0;       // groups that have not fed it yet
};

// Batches of about a 32nd of the design, between these: handing one over wakes a thread, which
// costs, and the workers should start early; small designs are many batches too.
constexpr std::size_t kSmallestBatch = std::size_t{16} << 10;
constexpr std::size_t kLargestBatch = std::size_t{1} << 20;
constexpr std::size_t kBatchLines = 16384;
constexpr std::size_t kSlots = 4;  // batches under way at most

void FeedOnThisThread(const DesignSource& source, const std::vector<FedPass>& passes,
                      LeftOutTally& leftOut, const ProgressFn& progress) {
  PassGroup group;
  LeftOutTally tally;
  for (const FedPass& pass : passes) group.Add(pass, tally);
  LineReader design(source);
  std::string_view line;
  int sinceYield = 0;
  while (!group.Done() && design.Next(line)) {
    // A record counts once, however many passes leave it out.
    if (group.Feed(line, tally)) leftOut.NoteRecord(design.LineNumber());
    if (++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
  }
  leftOut.drawingCalls += tally.drawingCalls;
  if (progress) progress(design.FileSize(), design.FileSize());
}

class ThreadedFeed {
 public:
  ThreadedFeed(const std::vector<FedPass>& passes, unsigned threads)
      : groups_(threads), tallies_(threads), leftOutLines_(threads), countedDone_(threads, false) {
    // Round robin in drawing order: neighbouring layers, often alike in size, go apart.
    for (std::size_t i = 0; i < passes.size(); ++i) {
      groups_[i % threads].Add(passes[i], tallies_[i % threads]);
    }
  }

  ~ThreadedFeed() { Stop(); }

  // Group 0 is fed on this thread as it reads; the others, each on a worker of its own, take
  // the lines in batches.
  void Run(const DesignSource& source, LeftOutTally& leftOut, const ProgressFn& progress) {
    for (std::size_t g = 1; g < groups_.size(); ++g) {
      workers_.emplace_back([this, g] { Work(g); });
    }
    PassGroup& own = groups_[0];
    LineReader design(source);
    const std::size_t batchBytes = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(design.FileSize() / 32, kSmallestBatch, kLargestBatch));
    std::string_view line;
    std::uint64_t published = 0;
    bool more = true;
    while (more) {
      Batch& batch = FreeSlot(published);
      if (own.Done() && WorkersDone()) break;
      batch.bytes.clear();
      batch.ends.clear();
      batch.firstLine = design.LineNumber() + 1;
      while (batch.bytes.size() < batchBytes && batch.ends.size() < kBatchLines) {
        if (!design.Next(line)) {
          more = false;
          break;
        }
        if (!own.Done() && own.Feed(line, tallies_[0])) {
          leftOutLines_[0].push_back(design.LineNumber());
        }
        batch.bytes.append(line);
        batch.ends.push_back(static_cast<std::uint32_t>(batch.bytes.size()));
      }
      if (batch.ends.empty()) break;
      Publish(++published);
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
    Finish(published);
    if (progress) progress(design.FileSize(), design.FileSize());

    // A record counts once, however many passes (in however many groups) leave it out.
    std::vector<std::uint64_t> lines;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      leftOut.drawingCalls += tallies_[g].drawingCalls;
      lines.insert(lines.end(), leftOutLines_[g].begin(), leftOutLines_[g].end());
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const std::uint64_t number : lines) leftOut.NoteRecord(number);
  }

 private:
  // The slot for batch `index` + 1, once every group is through the batch it held.
  Batch& FreeSlot(std::uint64_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    fed_.wait(lock, [&] { return failure_ || slots_[index % kSlots].groupsLeft == 0; });
    if (failure_) std::rethrow_exception(failure_);
    return slots_[index % kSlots];
  }

  bool WorkersDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    return groupsDone_ == groups_.size() - 1;
  }

  void Publish(std::uint64_t count) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[(count - 1) % kSlots].groupsLeft = groups_.size() - 1;
      published_ = count;
    }
    ready_.notify_all();
  }

  // No more batches: waits for the workers and rethrows what one of them threw.
  void Finish(std::uint64_t count) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_ = count;
      ended_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    if (failure_) std::rethrow_exception(failure_);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Work(std::size_t g) {
    PassGroup& group = groups_[g];
    try {
      for (std::uint64_t next = 1;; ++next) {
        Batch* batch = nullptr;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          ready_.wait(lock,
                      [&] { return stopping_ || published_ >= next || (ended_ && next > last_); });
          if (stopping_ || published_ < next) return;
          batch = &slots_[(next - 1) % kSlots];
        }
        if (!group.Done()) {
          std::uint32_t begin = 0;
          for (std::size_t i = 0; i < batch->ends.size() && !group.Done(); ++i) {
            const std::string_view line(batch->bytes.data() + begin, batch->ends[i] - begin);
            if (group.Feed(line, tallies_[g])) leftOutLines_[g].push_back(batch->firstLine + i);
            begin = batch->ends[i];
          }
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (group.Done() && !countedDone_[g]) {
            countedDone_[g] = true;
            ++groupsDone_;
          }
          --batch->groupsLeft;
        }
        fed_.notify_all();
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopping_ = true;
      }
      ready_.notify_all();
      fed_.notify_all();
    }
  }

  std::vector<PassGroup> groups_;
  std::vector<LeftOutTally> tallies_;
  std::vector<std::vector<std::uint64_t>> leftOutLines_;
  std::vector<std::thread> workers_;
  std::array<Batch, kSlots> slots_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a batch was published, or the feed ended
  std::condition_variable fed_;    // a group is through a batch
  std::uint64_t published_ = 0;
  std::uint64_t last_ = 0;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<bool> countedDone_;  // groups counted in groupsDone_
  std::size_t groupsDone_ = 0;
};

// Unless threads are asked for, no range is smaller than this: a small design is not worth
// the threads (and a machine of many cores would cut it into slivers).
constexpr std::uint64_t kSmallestRange = std::uint64_t{2} << 20;
// The lines a range reads before its first, to learn the line before it: the longest line
// there can be, and its terminator.
constexpr std::uint64_t kLeadInBytes = LineReader::kMaxLineBytes + 2;
// How often the calling thread, through with its own range, reports while the others go on.
constexpr std::chrono::milliseconds kWaitReport{50};

class RangeFeed {
 public:
  // `source` is opened: every range reads the one file.
  RangeFeed(const DesignSource& source, const std::vector<FedPass>& passes, const FeedShape& shape)
      : source_(source), cuts_(shape.cuts), ranges_(shape.Ranges()) {
    for (const FedPass& pass : passes)
      ranges_[pass.range].group.Add(pass, ranges_[pass.range].tally);
    for (Range& range : ranges_) range.startStates = range.group.States();
  }

  ~RangeFeed() {
    stopFrom_.store(0);
    for (std::thread& worker : workers_) worker.join();
  }

  void Run(LeftOutTally& leftOut, const ProgressFn& progress) {
    // The size the ranges are cut by and read to; the readers fail when the file's differs.
    fileSize_ = StampOf(source_).value_or(FileStamp{}).size;
    path_ = source_.path;
    for (std::size_t r = 1; r < ranges_.size(); ++r) {
      workers_.emplace_back([this, r] { Guarded(r, {}); });
    }
    Guarded(0, progress);
    // The other ranges may take longer: the reports go on, and an interrupt is honoured.
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (finished_ < ranges_.size()) {
        lock.unlock();
        Report(progress);
        lock.lock();
        if (finished_ < ranges_.size()) ended_.wait_for(lock, kWaitReport);
      }
    }
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    if (cancel_) std::rethrow_exception(cancel_);
    if (progress) progress(fileSize_, fileSize_);
    Join(leftOut);
  }

 private:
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
    std::atomic<std::uint64_t> bytesDone{0};
  };

  std::uint64_t Begin(std::size_t r) const { return r == 0 ? 0 : cuts_[r - 1]; }
  std::uint64_t End(std::size_t r) const {
    return r + 1 < ranges_.size() ? cuts_[r] : std::numeric_limits<std::uint64_t>::max();
  }
  bool Stopped(std::size_t r) const { return r >= stopFrom_.load(std::memory_order_relaxed); }
  void StopFrom(std::size_t r) {
    std::size_t current = stopFrom_.load();
    while (r < current && !stopFrom_.compare_exchange_weak(current, r)) {
    }
  }

  // Calls the progress report; what it throws ends every range.
  void Report(const ProgressFn& progress) {
    if (!progress || cancel_) return;
    std::uint64_t done = 0;
    for (const Range& range : ranges_) done += range.bytesDone.load(std::memory_order_relaxed);
    try {
      progress(std::min(done, fileSize_), fileSize_);
    } catch (...) {
      cancel_ = std::current_exception();
      StopFrom(0);
    }
  }

  void Guarded(std::size_t r, const ProgressFn& progress) {
    try {
      Feed(r, progress);
    } catch (...) {
      // The ranges after this one are of no use; those before may still end the feed first.
      ranges_[r].failure = std::current_exception();
      StopFrom(r + 1);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++finished_;
    }
    ended_.notify_all();
  }

  void Feed(std::size_t r, const ProgressFn& progress) {
    Range& range = ranges_[r];
    if (range.group.Done()) {  // starts past "#RATS"
      range.complete = true;
      return;
    }
    const std::uint64_t begin = Begin(r);
    const std::uint64_t size = std::min(End(r), fileSize_) - std::min(begin, fileSize_);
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
        range.bytesDone.store(design.LineOffset() - begin, std::memory_order_relaxed);
        Report(progress);
        if (Stopped(r)) return;
      }
    }
    range.lines = design.LineNumber() - range.leadIn;
    range.bytesDone.store(size, std::memory_order_relaxed);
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
  std::vector<std::thread> workers_;
  std::uint64_t fileSize_ = 0;
  std::string path_;
  std::atomic<std::size_t> stopFrom_{std::numeric_limits<std::size_t>::max()};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t finished_ = 0;
  std::exception_ptr cancel_;  // what the progress report threw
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

void FeedPasses(const DesignSource& anySource, const std::vector<FedPass>& passes,
                LeftOutTally& leftOut, const ProgressFn& progress, const FeedShape& shape) {
  const DesignSource source = anySource.Opened();
  if (shape.Ranges() > 1) {
    RangeFeed feed(source, passes, shape);
    feed.Run(leftOut, progress);
  } else if (shape.groups > 1) {
    ThreadedFeed feed(passes,
                      static_cast<unsigned>(std::min<std::size_t>(shape.groups, passes.size())));
    feed.Run(source, leftOut, progress);
  } else {
    FeedOnThisThread(source, passes, leftOut, progress);
  }
  source.CheckUnchanged();
}

}  // namespace laytint
