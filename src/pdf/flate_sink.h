#pragma once
// A zlib (FlateDecode) stream compressed as it is written, on worker threads when the machine
// has cores to spare. The bytes are cut into blocks of kFlateBlock that are compressed on their
// own (raw deflate, level 1: speed before size, each ended by a sync flush) and written in order
// behind the zlib header; the end adds an empty final block and the Adler-32 of everything, put
// together from the blocks' own. The output is the same for any number of threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "pdf/content_stream.h"
#include "util/owned_file.h"

namespace laytint {

inline constexpr std::size_t kFlateBlock = std::size_t{1} << 20;
inline constexpr int kFlateLevel = 1;

class FlateSink final : public ByteSink {
 public:
  // Writes the compressed bytes into `out`. `threads` 0: as many as the machine has cores.
  explicit FlateSink(ContentStream& out, unsigned threads = 0);
  // Stops the workers; what was not finished is dropped (a save that failed).
  ~FlateSink() override;
  FlateSink(const FlateSink&) = delete;
  FlateSink& operator=(const FlateSink&) = delete;

  void Write(std::string_view bytes) override;
  // Compresses what is left and ends the stream. Nothing may be written after it.
  void Finish();

 private:
  class Work;
  std::unique_ptr<Work> work_;
};

}  // namespace laytint
