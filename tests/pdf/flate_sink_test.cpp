// The compressed content stream: zlib reads back exactly what was written, whatever the size
// and the way it was handed in, and the bytes do not depend on the number of threads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <string>

#include "pdf/content_stream.h"
#include "pdf/flate_sink.h"
#include "util/errors.h"

// zlib's start of a compression, wrapped at link time (-Wl,--wrap=deflateInit2_): the tests
// make the next few starts fail as a machine out of memory would.
namespace {
std::atomic<int> failingDeflateStarts = 0;
}  // namespace

extern "C" int __real_deflateInit2_(z_streamp stream, int level, int method, int windowBits,
                                    int memLevel, int strategy, const char* version,
                                    int streamSize);
extern "C" int __wrap_deflateInit2_(z_streamp stream, int level, int method, int windowBits,
                                    int memLevel, int strategy, const char* version,
                                    int streamSize) {
  if (failingDeflateStarts.fetch_sub(1) > 0) return Z_MEM_ERROR;
  failingDeflateStarts.store(0);
  return __real_deflateInit2_(stream, level, method, windowBits, memLevel, strategy, version,
                              streamSize);
}

namespace laytint {
namespace {

class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  std::string bytes_;
};

// Content-like text: numbers and operators, with runs that compress and runs that do not.
std::string Content(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    text += std::to_string(static_cast<double>(random() % 84200) / 100.0) + " " +
            std::to_string(random() % 59500) + (random() % 3 == 0 ? " l\r\n" : " m\r\n");
  }
  text.resize(size);
  return text;
}

std::string Compress(const std::string& text, unsigned threads, std::size_t piece) {
  StringSink sink;
  ContentStream out(sink);
  {
    FlateSink flate(out, threads);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      flate.Write(std::string_view(text).substr(at, piece));
    }
    flate.Finish();
  }
  out.Close();
  return sink.bytes_;
}

std::string Uncompress(const std::string& packed, std::size_t size) {
  std::string text(size + 1, '\0');
  uLongf length = static_cast<uLongf>(text.size());
  const int result =
      uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
  EXPECT_EQ(result, Z_OK);  // the checksum included
  text.resize(length);
  return text;
}

TEST(FlateSinkTest, ZlibReadsBackEverySizeTheSameForAnyThreads) {
  struct Row {
    std::size_t size;
    std::size_t piece;  // the writes' size
  };
  const Row rows[] = {{0, 1},
                      {1, 1},
                      {1000, 7},
                      {kFlateBlock - 1, 65536},
                      {kFlateBlock, kFlateBlock},
                      {3 * kFlateBlock + 7, 262144},
                      {5 * kFlateBlock, 3 * kFlateBlock}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    const std::string text = Content(row.size, static_cast<unsigned>(row.size));
    const std::string one = Compress(text, 1, row.piece);
    EXPECT_TRUE(Uncompress(one, text.size()) == text);
    EXPECT_TRUE(Compress(text, 4, row.piece) == one);
    if (row.size > 1000) {
      EXPECT_LT(one.size() * 2, text.size());
      // The comparison can fail: other bytes give another stream.
      std::string other = text;
      other[other.size() / 2] ^= 1;
      EXPECT_FALSE(Compress(other, 1, row.piece) == one);
    }
  }
}

TEST(FlateSinkTest, ACorruptedStreamFailsItsChecksum) {
  const std::string text = Content(2 * kFlateBlock + 100, 9);
  std::string packed = Compress(text, 2, 4096);
  packed[packed.size() - 1] ^= 0x01;  // the Adler-32's last byte
  std::string back(text.size(), '\0');
  uLongf length = static_cast<uLongf>(back.size());
  EXPECT_EQ(
      uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
      Z_DATA_ERROR);
}

// zlib that cannot start a compression, on a worker thread or on the writer's own: the
// compression fails with the catalogue's error, in the writer's thread; no thread is left behind
// and the program goes on.
TEST(FlateSinkTest, AFailedStartOfZlibFailsTheCompressionInTheWritersThread) {
  const std::string text = Content(3 * kFlateBlock, 5);
  const struct {
    const char* name;
    unsigned threads;
    int failingStarts;
  } cases[] = {{"every worker", 2, 2}, {"the writer", 1, 1}};
  for (const auto& failing : cases) {
    SCOPED_TRACE(failing.name);
    failingDeflateStarts = failing.failingStarts;
    try {
      (void)Compress(text, failing.threads, kFlateBlock);
      ADD_FAILURE() << "compressed";
    } catch (const LaytintError& error) {
      EXPECT_STREQ(error.what(), "cannot compress the drawing: zlib could not start a compression");
    }
    failingDeflateStarts = 0;
    EXPECT_TRUE(Uncompress(Compress(text, failing.threads, 4096), text.size()) == text);
  }
}

}  // namespace
}  // namespace laytint
