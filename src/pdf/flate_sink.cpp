#include "pdf/flate_sink.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "util/errors.h"

namespace laytint {

namespace {

// One block: its bytes, then (once a worker is done) their compressed form and checksum.
struct Block {
  std::string raw;
  std::string packed;
  uLong adler = 0;
  bool started = false;
  bool done = false;
  std::exception_ptr failure;
};

// A raw deflate stream of its own for each block, ended by a sync flush so that the next
// block's bytes start on a byte boundary.
class Deflater {
 public:
  Deflater() {
    if (deflateInit2(&z_, kFlateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw CompressionError("zlib could not start a compression");
    }
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Compress(Block& block) {
    deflateReset(&z_);
    block.packed.resize(deflateBound(&z_, block.raw.size()) + 16);
    z_.next_in = reinterpret_cast<Bytef*>(block.raw.data());
    z_.avail_in = static_cast<uInt>(block.raw.size());
    z_.next_out = reinterpret_cast<Bytef*>(block.packed.data());
    z_.avail_out = static_cast<uInt>(block.packed.size());
    if (deflate(&z_, Z_SYNC_FLUSH) != Z_OK || z_.avail_in != 0) {
      throw CompressionError("zlib could not compress a block");
    }
    block.packed.resize(block.packed.size() - z_.avail_out);
    block.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(block.raw.data()),
                          static_cast<uInt>(block.raw.size()));
  }

 private:
  z_stream z_{};
};

}  // namespace

class FlateSink::Work {
 public:
  Work(ContentStream& out, unsigned threads) : out_(out) {
    // Written before any worker starts: a failure here leaves no thread behind.
    out_.WriteRaw(std::string_view("\x78\x01", 2));  // deflate, 32 KiB window, fastest
    adler_ = adler32(0, nullptr, 0);
    current_.reserve(kFlateBlock);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // One core: the writer compresses each block itself.
    if (threads > 1) {
      try {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Run(); });
      } catch (...) {
        Stop();
        throw;
      }
    }
  }

  ~Work() { Stop(); }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t take = std::min(bytes.size(), kFlateBlock - current_.size());
      current_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (current_.size() == kFlateBlock) Submit();
    }
  }

  void Finish() {
    if (!current_.empty()) Submit();
    while (!blocks_.empty()) WriteFront();
    // An empty final stored block, then the checksum of all the bytes, high byte first.
    out_.WriteRaw(std::string_view("\x01\x00\x00\xff\xff", 5));
    const char check[4] = {static_cast<char>(adler_ >> 24), static_cast<char>(adler_ >> 16),
                           static_cast<char>(adler_ >> 8), static_cast<char>(adler_)};
    out_.WriteRaw(std::string_view(check, 4));
  }

 private:
  void Submit() {
    auto block = std::make_unique<Block>();
    block->raw.swap(current_);
    current_.reserve(kFlateBlock);
    if (workers_.empty()) {
      if (!own_) own_.emplace();
      own_->Compress(*block);
      block->started = block->done = true;
      blocks_.push_back(std::move(block));
      WriteFront();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      blocks_.push_back(std::move(block));
    }
    wake_.notify_one();
    // Bounded memory: no more blocks under way than two for each worker.
    while (blocks_.size() > 2 * workers_.size()) WriteFront();
  }

  // Waits for the oldest block and writes it.
  void WriteFront() {
    std::unique_ptr<Block> block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return blocks_.front()->done; });
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    if (block->failure) std::rethrow_exception(block->failure);
    out_.WriteRaw(block->packed);
    adler_ = adler32_combine(adler_, block->adler, static_cast<z_off_t>(block->raw.size()));
  }

  void Run() {
    // A worker whose compression cannot start fails every block it takes, in the writer's
    // thread; nothing leaves the worker but through its blocks.
    std::optional<Deflater> deflater;
    std::exception_ptr noDeflater;
    try {
      deflater.emplace();
    } catch (...) {
      noDeflater = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Block* next = nullptr;
      wake_.wait(lock, [&] {
        if (stopping_) return true;
        for (const std::unique_ptr<Block>& block : blocks_) {
          if (!block->started) {
            next = block.get();
            return true;
          }
        }
        return false;
      });
      if (next == nullptr) return;
      next->started = true;
      lock.unlock();
      try {
        if (!deflater) std::rethrow_exception(noDeflater);
        deflater->Compress(*next);
      } catch (...) {
        next->failure = std::current_exception();
      }
      lock.lock();
      next->done = true;
      done_.notify_all();
    }
  }

  ContentStream& out_;
  std::string current_;
  uLong adler_ = 0;
  std::optional<Deflater> own_;  // the writer's, when it has no workers
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::unique_ptr<Block>> blocks_;  // in order; the writer takes from the front
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

FlateSink::FlateSink(ContentStream& out, unsigned threads)
    : work_(std::make_unique<Work>(out, threads)) {}

FlateSink::~FlateSink() = default;

void FlateSink::Write(std::string_view bytes) { work_->Write(bytes); }

void FlateSink::Finish() { work_->Finish(); }

}  // namespace laytint
