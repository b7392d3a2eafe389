#include "plot/feed_passes.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "design/line_reader.h"

namespace laytint {

namespace {

// The passes one thread feeds, with what their lines share.
class PassGroup {
 public:
  void Add(const FedPass& pass, LeftOutTally& tally) {
    passes_.push_back(pass);
    if (pass.layer != nullptr) {
      layers_.push_back(pass.layer);
      padsShown_ = padsShown_ || pass.layer->ShowsPads();
    } else {
      holes_.push_back(pass.hole);
    }
    pass.canvas->CountLeftOutIn(tally);
  }

  bool Done() const { return layers_.empty() && holes_.empty(); }

  // One line to every pass not done yet. Returns whether a drawing call was left out.
  bool Feed(std::string_view line, LeftOutTally& tally) {
    shared_.Set(line, previous_.View());
    const std::uint64_t before = tally.drawingCalls;
    bool someDone = false;
    for (LayerPass* pass : layers_) {
      pass->Feed(shared_);
      someDone = someDone || pass->Done();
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
  std::vector<LayerPass*> layers_;
  std::vector<HolePass*> holes_;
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

}  // namespace

unsigned PassThreads(unsigned requested, std::size_t passes) {
  if (requested != 0) return static_cast<unsigned>(std::min<std::size_t>(requested, passes));
  // Handing the lines over costs about what a light pass does: threads pay only when each has
  // a few passes to feed (a default save's outline and hole passes run faster on one).
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return passes >= 2 * std::size_t{cores} ? cores : 1;
}

void FeedPasses(const DesignSource& source, const std::vector<FedPass>& passes,
                LeftOutTally& leftOut, const ProgressFn& progress, unsigned threads) {
  threads = PassThreads(threads, passes.size());
  if (threads <= 1) {
    FeedOnThisThread(source, passes, leftOut, progress);
    return;
  }
  ThreadedFeed feed(passes, threads);
  feed.Run(source, leftOut, progress);
}

}  // namespace laytint
