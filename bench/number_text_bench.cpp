// Times the number format on page coordinates as the mapping makes them (whole hundredths of a
// point on an A0 sheet), by the general conversion and by WriteNumber, and the PDF canvas's
// lines and circles into a content stream that goes nowhere.
//
//   number_text_bench [COUNT] [REPEAT]
//
// Prints nanoseconds per number (per drawing call for the canvas), the best of REPEAT runs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "bench_util.h"
#include "draw/page_setup.h"
#include "pdf/content_stream.h"
#include "pdf/pdf_canvas.h"
#include "util/number_text.h"
#include "util/owned_file.h"

namespace {

using namespace laytint;

class NullSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { written += bytes.size(); }
  unsigned long long written = 0;
};

// Best seconds of `repeat` runs of `run`.
template <class Run>
double Best(int repeat, Run&& run) {
  double best = 0;
  for (int i = 0; i < repeat; ++i) {
    const bench::Stopwatch watch;
    run();
    const double seconds = watch.Seconds();
    if (i == 0 || seconds < best) best = seconds;
  }
  return best;
}

// Writes every value into a buffer that starts again when nearly full; returns the bytes, so
// that the work is not optimised away.
template <class Write>
unsigned long long WriteAll(const std::vector<double>& values, Write&& write) {
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  static const auto buffer = std::make_unique<char[]>(kBuffer + kMaxNumberText);
  unsigned long long bytes = 0;
  char* out = buffer.get();
  for (const double value : values) {
    out = write(out, value);
    if (out >= buffer.get() + kBuffer) {
      bytes += static_cast<unsigned long long>(out - buffer.get());
      out = buffer.get();
    }
  }
  return bytes + static_cast<unsigned long long>(out - buffer.get());
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10000000;
  const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  std::mt19937_64 engine(1);
  std::uniform_real_distribution<double> across(0, 3370);
  std::vector<double> values(static_cast<std::size_t>(count));
  for (double& value : values) value = CutToHundredths(across(engine));

  unsigned long long bytes = 0;
  const double general = Best(repeat, [&] { bytes = WriteAll(values, WriteNumberGeneral); });
  const double shortcut = Best(repeat, [&] { bytes = WriteAll(values, WriteNumber); });

  // Design coordinates of an A0 board, in design units.
  PageSetup page;
  const CanvasStyle style;
  std::uniform_real_distribution<double> design(0, 11000000);
  const std::size_t calls = values.size() / 8;
  std::vector<double> points(4 * calls);
  for (double& point : points) point = std::floor(design(engine));
  NullSink sink;
  const double lines = Best(repeat, [&] {
    ContentStream stream(sink);
    PdfCanvas canvas(stream, page, style);
    canvas.BeginContent();
    for (std::size_t i = 0; i < calls; ++i) {
      canvas.DrawLine(2000, points[4 * i], points[4 * i + 1], points[4 * i + 2], points[4 * i + 3]);
    }
    stream.Close();
  });
  const double circles = Best(repeat, [&] {
    ContentStream stream(sink);
    PdfCanvas canvas(stream, page, style);
    canvas.BeginContent();
    for (std::size_t i = 0; i < calls; ++i) {
      canvas.DrawCircle(2000, points[4 * i], points[4 * i + 1], points[4 * i + 2] / 100);
    }
    stream.Close();
  });

  bench::Result("numbers", static_cast<long long>(count));
  bench::Result("bytes", static_cast<long long>(bytes));
  bench::Result("general_ns_per_number", general * 1e9 / static_cast<double>(count));
  bench::Result("write_number_ns_per_number", shortcut * 1e9 / static_cast<double>(count));
  bench::Result("draw_line_ns_per_call", lines * 1e9 / static_cast<double>(calls));
  bench::Result("draw_circle_ns_per_call", circles * 1e9 / static_cast<double>(calls));
  return sink.written > 0 ? 0 : 1;
}
