// A whole "PDF save" from memory: the design is loaded from the fuzzer's bytes, the save draws
// the chosen layers into memory through the very code that writes files, and the document is
// checked for what every reader needs. LaytintError is a refusal the program foresees; any
// other exception, a sanitizer report or a failed check is a finding.
//
// Input: six bytes of choices, then the suffix (as long as the choices say), then the design.
//   byte 0, 1  which of kLayers are ticked (bit i of byte 0 | byte 1 << 8)
//   byte 2     bit 0 outline display, 1 mirror, 2 net colours, 3 layer colours,
//              bits 4-5 holes (0 none, 1 all, 2 by layer, 3 both boxes: by layer wins),
//              bit 6 density map, bit 7 no title block
//   byte 3     low nibble: the scale (kScales), high nibble: the single-line width (kWidths)
//   byte 4     bit 0 no metal-mask check crosses, bit 1 save a second time drawing the passes in
//              order and compare, bits 2-5 suffix length, bits 6-7 net colours kept from a
//              design read before (kPreviousColours)
//   byte 5     the density stars' seed; 0xFF also lets the density map be large
//
// A compared save runs on 2 or 3 threads for one input in eight, chosen by a hash of all its
// bytes: the passes in groups, or the file in ranges even for a design of a few bytes. Every
// other save runs on the calling thread alone. Under the sanitizers a thread costs about a
// millisecond, more than the whole save of a small design; the threaded feed is worth that
// only where its bytes are checked against the passes drawn in order. A hash rather than a
// choice byte: the inputs kept for what the threads reach would otherwise hand their choice to
// all their offspring, and soon most saves would pay for threads.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/load_design.h"
#include "app/plot_job.h"
#include "draw/save_files.h"
#include "layers/layer_table.h"
#include "pdf_content_check.h"
#include "plot/rats_density.h"
#include "util/errors.h"
#include "util/messages.h"

namespace {

using namespace laytint;

constexpr std::size_t kChoiceBytes = 6;
constexpr double kQuickDensityCells = 1 << 16;

// One layer of each kind of pass: pad codes 0..8, both groups, the rats layer.
constexpr std::array<std::string_view, 16> kLayers = {
    "TOP1",    "TOP2",    "VDD1",    "GND1",  "BOT1",  "BOT13", "SILK1A", "REGISTA",
    "REGISTB", "METALUA", "METALLB", "OUTLB", "RATSB", "HOLEA", "P角度A", "SILK1B"};

// Every scale the controls accept lies in (0, 10]; the window and the command line take any
// plain decimal there, down to the smallest double.
constexpr std::array<double, 16> kScales = {1,   2,    0.5,  10,   0.1,    0.25,     3.3,  7,
                                            1.5, 0.01, 1e-3, 1e-9, 1e-300, 4.9e-324, 9.99, 0.3};
// The single-line width in mm: any plain decimal, negative and huge ones included.
constexpr std::array<double, 16> kWidths = {0.0001, 0,    0.5, 1,   10,  -1, 1e-9, 1e6,
                                            1e300,  0.05, 2.5, 100, 0.2, 5,  -0.5, 1e15};

const std::array<NetColourNumbers, 4> kPreviousColours = {
    NetColourNumbers{}, NetColourNumbers{-1, 3, 100, 2.5}, NetColourNumbers{-1, 1e300, -7},
    NetColourNumbers{-1, 31, 32, 0.1, 3.0000000000000004}};

}  // namespace

[[noreturn]] void laytint_fuzz::Finding(const char* what, std::string_view detail) {
  std::fprintf(stderr, "save_fuzz: %s", what);
  if (!detail.empty()) {
    std::fprintf(stderr, ": %.*s", static_cast<int>(std::min<std::size_t>(detail.size(), 400)),
                 detail.data());
  }
  std::fputc('\n', stderr);
  std::abort();
}

namespace {

using namespace laytint;
using namespace laytint_fuzz;

void CheckProgress(std::uint64_t done, std::uint64_t total) {
  if (done > total) Finding("progress beyond its total");
}

// The frame of the document: header, /Length, the cross-reference table and the trailer agree
// with the bytes.
NOT_GUIDING void CheckDocument(std::string_view pdf) {
  if (pdf.substr(0, 10) != "%PDF-1.2\r\n") Finding("no %PDF-1.2 header");
  if (pdf.size() < 7 || pdf.substr(pdf.size() - 7) != "%%EOF\r\n") Finding("no %%EOF at the end");
  const std::size_t lengthAt = pdf.find("\r\n/Length ");
  if (lengthAt == std::string_view::npos) Finding("no /Length");
  const auto length = NumberAt(pdf, lengthAt + 10);
  const std::size_t streamAt = pdf.find("\r\nstream\r\n", lengthAt);
  if (!length || streamAt == std::string_view::npos) Finding("no stream");
  const std::size_t contentAt = streamAt + 10;
  constexpr std::string_view kStreamEnd = "endstream\r\nendobj\r\n";
  if (contentAt + *length > pdf.size() ||
      pdf.substr(contentAt + *length, kStreamEnd.size()) != kStreamEnd) {
    Finding("/Length does not end the stream at endstream");
  }
  CheckContent(pdf.substr(contentAt, *length));

  const std::size_t startxrefAt = pdf.rfind("\r\nstartxref\r\n");
  if (startxrefAt == std::string_view::npos) Finding("no startxref");
  const auto xref = NumberAt(pdf, startxrefAt + 13);
  if (!xref || pdf.substr(*xref, 6) != "xref\r\n") Finding("startxref does not point at xref");
  std::size_t entry = *xref + std::string_view("xref\r\n0 10\r\n0000000000 65535 f\r\n").size();
  for (int object = 1; object <= 9; ++object, entry += 20) {
    const auto offset = NumberAt(pdf, entry);
    const std::string marker = std::to_string(object) + " 0 obj";
    if (!offset || *offset >= pdf.size() || pdf.substr(*offset, marker.size()) != marker) {
      Finding("xref entry does not point at its object", marker);
    }
  }
}

// FNV-1a of the input's bytes.
NOT_GUIDING std::uint64_t InputHash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  return hash;
}

struct Saved {
  bool written = false;
  std::string bytes;
  std::optional<std::string> error;  // the LaytintError's message
};

Saved Save(const DesignInUse& design, const PlotOptions& options,
           const std::shared_ptr<const DensityGrid>& density, std::uint64_t seed, bool inOrder,
           unsigned threads) {
  Saved saved;
  MemorySaveFiles files(saved.bytes);
  PlotJob job;
  job.design = design.Source();
  job.loaded = &design;
  job.options = options;
  job.outputPath = "fuzz_OUT.PDF";
  // No map when none was made: an empty grid draws nothing.
  job.density = density ? density : std::make_shared<const DensityGrid>();
  job.seed = seed;
  job.progress = CheckProgress;
  job.files = &files;
  job.drawInOrder = inOrder;
  job.threads = threads;
  try {
    const PlotOutcome outcome = RunPlotJob(job);
    saved.written = outcome.written;
    for (const std::string& message : outcome.messages) {
      if (message == kMessageBadPdf) Finding("the save reports a bad PDF");
    }
    if (outcome.written != !options.layers.empty()) Finding("written although no layer was ticked");
    if (outcome.written && outcome.messages.size() != (outcome.recordsLeftOut > 0 ? 1u : 0u)) {
      Finding("records left out without a message, or a message without any");
    }
  } catch (const LaytintError& error) {
    saved.error = error.what();
  }
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const auto byte = [data](std::size_t i) { return static_cast<unsigned>(data[i]); };

  PlotOptions settings;
  std::vector<std::string> chosen;
  const unsigned layerBits = byte(0) | byte(1) << 8;
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (layerBits & (1u << i)) chosen.emplace_back(kLayers[i]);
  }
  settings.layers = InDrawingOrder(chosen);
  settings.display = (byte(2) & 1) == 0 ? Display::Solid : Display::Outline;
  settings.mirror = (byte(2) & 2) != 0;
  settings.colouring = (byte(2) & 4) != 0   ? Colouring::NetColours
                       : (byte(2) & 8) != 0 ? Colouring::LayerColours
                                            : Colouring::Black;
  settings.holes = (byte(2) & 0x20) != 0   ? HoleMarks::ByFirstLayer
                   : (byte(2) & 0x10) != 0 ? HoleMarks::All
                                           : HoleMarks::None;
  settings.densityMap = (byte(2) & 0x40) != 0;
  settings.titleBlock = (byte(2) & 0x80) == 0;
  settings.scale = kScales[byte(3) & 0xF];
  settings.singleLineWidthMm = kWidths[byte(3) >> 4];
  settings.metalMaskCheck = (byte(4) & 1) == 0;
  const bool compareInOrder = (byte(4) & 2) != 0;
  const std::size_t suffixSize = std::min<std::size_t>((byte(4) >> 2) & 0xF, size - kChoiceBytes);
  const NetColourNumbers& previousColours = kPreviousColours[byte(4) >> 6];
  const std::uint64_t seed = byte(5);

  const auto* text = reinterpret_cast<const char*>(data);
  // Any bytes: the suffix only goes into the title block, the output's name is given.
  settings.nameSuffix.assign(text + kChoiceBytes, suffixSize);
  const std::size_t designAt = kChoiceBytes + suffixSize;
  const DesignSource source = DesignSource::InMemory(
      "fuzz.ORV", std::make_shared<const std::string>(text + designAt, size - designAt));

  std::optional<DesignInUse> design;
  std::shared_ptr<const DensityGrid> density;
  try {
    design = LoadDesign(source, previousColours, CheckProgress);
    // A map of millions of cells takes milliseconds to clear and to draw: only one input in 256
    // may ask for one, so that the rest keep the fuzzer fast.
    const double cells = (std::max(design->extents.maxX, 0.0) / kDensityCell + 3) *
                         (std::max(design->extents.maxY, 0.0) / kDensityCell + 3);
    if (cells > kQuickDensityCells && seed != 0xFF) settings.densityMap = false;
    if (settings.densityMap) {
      density = std::make_shared<const DensityGrid>(
          ComputeRatsDensity(design->Source(), design->extents, CheckProgress));
    }
  } catch (const LaytintError&) {
    return 0;
  }

  const std::uint64_t hash = InputHash(data, size);
  const unsigned threads = compareInOrder && hash % 8 == 0 ? 2 + (hash >> 3) % 2 : 1;
  const Saved saved = Save(*design, settings, density, seed, false, threads);
  if (saved.written) CheckDocument(saved.bytes);
  if (compareInOrder) {
    const Saved inOrder = Save(*design, settings, density, seed, true, 1);
    if (inOrder.error != saved.error) {
      Finding("the save drawing in order fails otherwise",
              inOrder.error.value_or(saved.error.value_or("")));
    }
    if (inOrder.written != saved.written || inOrder.bytes != saved.bytes) {
      Finding("the save drawing in order writes other bytes");
    }
  }
  return 0;
}
