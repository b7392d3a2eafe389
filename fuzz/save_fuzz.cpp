// A whole save from memory: the design is loaded from the fuzzer's bytes, the save draws the
// chosen layers into memory through the very code that writes files, as a PDF, SVG pages or the
// HTML viewer, and each document is checked for what its readers need (fuzz/document_checks.h):
// a page for each page planned (and for each key moved to one of its own), no font unless one
// is embedded, the viewer's layers those chosen. LaytintError is a refusal the program
// foresees; any other exception, a sanitizer report or a failed check is a finding.
//
// Input: seven bytes of choices, then the suffix (as long as the choices say), then the design.
//   byte 0, 1  which of kLayers are ticked (bit i of byte 0 | byte 1 << 8)
//   byte 2     bit 0 outline display, 1 mirror, 2 net colours, 3 layer colours,
//              bits 4-5 holes (0 none, 1 all, 2 by layer, 3 both boxes: by layer wins),
//              bit 6 density map, bit 7 no title block
//   byte 3     low nibble: the scale (kScales), high nibble: the single-line width (kWidths)
//   byte 4     bit 0 no metal-mask check crosses, bit 1 save a second time drawing the passes in
//              order and compare, bits 2-5 suffix length, bits 6-7 net colours kept from a
//              design read before (kPreviousColours)
//   byte 5     the density stars' seed; 0xFF also lets the density map be large
//   byte 6     bits 0-1 the output (0 PDF, 1 PDF with its content compressed, 2 SVG, 3 HTML),
//              bit 2 a page for each layer (not for HTML, which is one page), bit 3 the key,
//              bit 4 the scale bar, bit 5 the exact scale, bit 6 the text's glyphs embedded
//              from a small font cut at build time (PDF and SVG), bit 7 the save on disk (its
//              work files and output in a folder of its own, the output read back and
//              checked as one in memory, nothing else left in the folder; byte 5's low three
//              bits then also choose what the folder holds at the output's name, see Scene,
//              and its next two where the output goes: bit 3 to a descriptor, as `-o -`
//              writes to a file standard output was sent to, bit 4 (without bit 3) to the
//              name made from the design's and the suffix, as a save without `-o`);
//              0 is the plain PDF of one page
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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/load_design.h"
#include "app/plot_job.h"
#include "document_checks.h"
#include "draw/save_files.h"
#include "layers/layer_table.h"
#include "plot/page_plan.h"
#include "plot/rats_density.h"
#include "util/errors.h"
#include "util/messages.h"

namespace {

using namespace laytint;

constexpr std::size_t kChoiceBytes = 7;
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

// What a save is asked to make, besides its options.
struct Output {
  OutputFormat format = OutputFormat::Pdf;
  bool compress = false;
  bool embedFonts = false;
};

// What a message about a page's key says: its key was moved to a page of its own at the end,
// or where it went otherwise (none to draw, left out). Nothing for any other message.
enum class KeyNote { None, OwnPage, Other };
KeyNote KeyNoteOf(const std::string& message) {
  if (message.starts_with("the key") &&
      message.ends_with(KeyOnItsOwnPageMessage("").substr(std::string_view("the key").size()))) {
    return KeyNote::OwnPage;
  }
  if (message.starts_with("the key") || message.starts_with("no key")) return KeyNote::Other;
  return KeyNote::None;
}

// The font an SVG page embeds, as its @font-face gives it: none, or a TrueType file.
NOT_GUIDING void CheckSvgFont(std::string_view svg, bool embedded) {
  constexpr std::string_view kFontAt = "src: url(data:font/ttf;base64,";
  const std::size_t at = svg.find(kFontAt);
  if (at == std::string_view::npos) return;
  if (!embedded) Finding("an SVG page embeds a font that was not asked for");
  const std::size_t from = at + kFontAt.size();
  const std::size_t end = svg.find(')', from);
  const std::optional<std::string> font = Base64Decoded(svg.substr(from, end - from));
  if (end == std::string_view::npos || !font) Finding("an SVG page's font is no base64");
  CheckTrueType(*font);
}

// The documents of a save of `options` as `output` asked for them, and its messages.
NOT_GUIDING void CheckOutputs(const std::vector<std::string>& outputs,
                              const std::vector<std::string>& messages, bool recordsLeftOut,
                              const PlotOptions& options, const Output& output) {
  std::size_t ownKeyPages = 0;
  std::size_t others = 0;
  for (const std::string& message : messages) {
    if (message == kMessageBadPdf) Finding("the save reports a bad PDF");
    const KeyNote note = KeyNoteOf(message);
    if (note != KeyNote::None && !options.legend) Finding("a key's message without a key", message);
    if (note == KeyNote::OwnPage) ++ownKeyPages;
    if (note == KeyNote::None) ++others;
  }
  if (others != (recordsLeftOut ? 1u : 0u)) {
    Finding("records left out without a message, or a message without any");
  }
  const std::size_t plans = PlanPages(options).size();
  switch (output.format) {
    case OutputFormat::Pdf: {
      if (outputs.size() != 1) Finding("a PDF save is not one file");
      const PdfFacts facts = CheckPdf(outputs[0]);
      if (facts.pages != plans + ownKeyPages) {
        Finding("the PDF has not a page for each page planned and each key of its own");
      }
      if (facts.fontFiles > (output.embedFonts ? 1u : 0u)) {
        Finding("the PDF embeds a font that was not asked for, or more than one");
      }
      break;
    }
    case OutputFormat::Svg:
      if (ownKeyPages != 0) Finding("an SVG page's key is on a page of its own");
      if (outputs.size() != (options.pages == Pages::PerLayer ? plans : 1)) {
        Finding("an SVG save has not a file for each page planned");
      }
      for (const std::string& svg : outputs) {
        CheckSvg(svg);
        CheckSvgFont(svg, output.embedFonts);
      }
      break;
    case OutputFormat::Html: {
      if (ownKeyPages != 0) Finding("the viewer's key is on a page of its own");
      if (outputs.size() != 1) Finding("the viewer is not one file");
      const Json facts = CheckViewerPage(outputs[0]);
      const Json* layers = facts.Member("layers");
      if (layers == nullptr || layers->values.size() != options.layers.size()) {
        Finding("the viewer does not tell the layers chosen");
      }
      break;
    }
  }
}

// FNV-1a of the input's bytes.
NOT_GUIDING std::uint64_t InputHash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  return hash;
}

// The folder the saves on disk write in, made once (on tmpfs where there is one) and removed
// when the fuzzer exits; each save leaves it empty.
const std::string& DiskFolder() {
  // Never destroyed: the removal at exit still reads it.
  static const std::string* const folder = [] {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    auto* made = new std::string(std::string(base) + "/laytint-save-fuzz.XXXXXX");
    if (mkdtemp(made->data()) == nullptr) Finding("no folder for the saves on disk");
    std::atexit([] { std::filesystem::remove_all(DiskFolder()); });
    return made;
  }();
  return *folder;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands at the output's name before a save on disk, as a user's folder can hold it.
enum class Scene : unsigned {
  Nothing,        // the name is free
  OlderFile,      // an older output: replaced
  LinkToFile,     // the user's link to a file of theirs: that file replaced, the link kept
  DanglingLink,   // a link to a name not there: the file made there, the link kept
  Folder,         // a folder: refused, left as it was
  Fifo,           // a FIFO: refused, left as it was
  DeadSaveFiles,  // a killed save's work files and temporary output: cleared away, but not
                  // one just made (it may be another save's, not yet locked)
  MissingFolder,  // the output's folder is not there: refused
};

constexpr std::string_view kOlder = "an older file";
// Names a killed save leaves (see IsUniqueFileName), and one too young to be taken for dead.
constexpr std::array<std::string_view, 3> kDeadFiles = {"WORKPDFABC_A-dead01",
                                                       "WORKPDFABC_A-dead01_1",
                                                       "WORKPDFABC_P-dead02"};
constexpr std::string_view kYoungFile = "WORKPDFABC_A-young1";

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets up `scene` in the folder for an output at `name` (in the folder).
void SetUp(Scene scene, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  switch (scene) {
    case Scene::OlderFile:
      WriteFile(path, kOlder);
      break;
    case Scene::LinkToFile:
      WriteFile(folder + "/kept.bin", kOlder);
      if (::symlink("kept.bin", path.c_str()) != 0) Finding("no link for the scene");
      break;
    case Scene::DanglingLink:
      if (::symlink("made.bin", path.c_str()) != 0) Finding("no link for the scene");
      break;
    case Scene::Folder:
      std::filesystem::create_directory(path);
      break;
    case Scene::Fifo:
      if (::mkfifo(path.c_str(), 0600) != 0) Finding("no FIFO for the scene");
      break;
    case Scene::DeadSaveFiles: {
      // An hour old, far beyond the age a dead file needs.
      const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      for (const std::string_view dead : kDeadFiles) {
        const std::string deadPath = folder + "/" + std::string(dead);
        WriteFile(deadPath, "dead");
        if (::utimensat(AT_FDCWD, deadPath.c_str(), hourAgo, 0) != 0) Finding("no dead file");
      }
      WriteFile(folder + "/" + std::string(kYoungFile), "young");
      break;
    }
    case Scene::Nothing:
    case Scene::MissingFolder:
      break;
  }
}

// Whether a save is refused in `scene`, whatever it draws.
bool Refuses(Scene scene) {
  return scene == Scene::Folder || scene == Scene::Fifo || scene == Scene::MissingFolder;
}

// Checks what the scene's files hold after a save that wrote (`wrote`; `written`: the bytes of
// its one output, when it made one) or did not, and removes them.
void CheckAndClear(Scene scene, const std::string& folder, const std::string& name, bool wrote,
                   const std::optional<std::string>& written) {
  const std::string path = folder + "/" + name;
  const auto linkKept = [&](const char* target) {
    if (!std::filesystem::is_symlink(path)) Finding("a save replaced the user's link");
    const std::string held = ReadBytes(folder + "/" + target);
    if (held != written.value_or(std::string(scene == Scene::LinkToFile ? kOlder : ""))) {
      Finding("a linked file does not hold what the save wrote, or was changed by a failed one");
    }
    std::filesystem::remove(path);
    std::filesystem::remove(folder + "/" + target);
  };
  switch (scene) {
    case Scene::OlderFile:
      if (!wrote && ReadBytes(path) != kOlder) Finding("a failed save changed the older file");
      std::filesystem::remove(path);
      break;
    case Scene::LinkToFile:
      linkKept("kept.bin");
      break;
    case Scene::DanglingLink:
      linkKept("made.bin");
      break;
    case Scene::Folder:
    case Scene::Fifo:
    case Scene::MissingFolder:
      if (wrote) Finding("a save wrote where there is no place for a file");
      std::filesystem::remove(path);
      break;
    case Scene::DeadSaveFiles:
      for (const std::string_view dead : kDeadFiles) {
        const bool there = std::filesystem::exists(folder + "/" + std::string(dead));
        if (wrote && there) Finding("a save left a killed save's file", dead);
        std::filesystem::remove(folder + "/" + std::string(dead));
      }
      if (!std::filesystem::exists(folder + "/" + std::string(kYoungFile))) {
        Finding("a save took a file just made for a killed save's");
      }
      std::filesystem::remove(folder + "/" + std::string(kYoungFile));
      break;
    case Scene::Nothing:
      break;
  }
}

// What a save on disk left in its folder: nothing, or the names found.
std::string LeftInFolder(const std::string& folder) {
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    left += entry.path().filename().string() + " ";
  }
  return left;
}

struct Saved {
  bool written = false;
  std::vector<std::string> outputs;
  std::optional<std::string> error;  // the LaytintError's message
};

// Where a save on disk sends its output.
enum class Destination { Named, Descriptor, FromSuffix };

Saved Save(const DesignInUse& design, const PlotOptions& options, const Output& output,
           const std::shared_ptr<const DensityGrid>& density, std::uint64_t seed, bool inOrder,
           unsigned threads, std::optional<Scene> onDisk,
           Destination destination = Destination::Named) {
  Saved saved;
  MemoryOutputs files;
  PlotJob job;
  job.design = design.Source();
  job.loaded = &design;
  // On disk: the work files go beside the design, here in the folder of the saves.
  DesignInUse inFolder;
  if (onDisk) {
    inFolder = design;
    inFolder.path.designFolder = DiskFolder() + "/";
    job.loaded = &inFolder;
  }
  job.options = options;
  job.format = output.format;
  job.compress = output.compress;
  job.embedFonts = output.embedFonts;
  if (output.embedFonts) job.fontFile = LAYTINT_FUZZ_FONT;
  job.outputPath = output.format == OutputFormat::Svg    ? "fuzz_OUT.svg"
                   : output.format == OutputFormat::Html ? "fuzz_OUT.html"
                                                         : "fuzz_OUT.PDF";
  // No map when none was made: an empty grid draws nothing.
  job.density = density ? density : std::make_shared<const DensityGrid>();
  job.seed = seed;
  job.progress = CheckProgress;
  // The scene around a name the save writes itself: SVG pages take names of their own.
  Scene scene = onDisk.value_or(Scene::Nothing);
  const bool ownNames = output.format == OutputFormat::Svg && options.pages == Pages::PerLayer;
  if (ownNames && scene != Scene::DeadSaveFiles) scene = Scene::Nothing;
  if (destination != Destination::Named) scene = Scene::Nothing;
  const std::string name =
      (scene == Scene::MissingFolder ? "missing/" : "") + job.outputPath;
  // The file standard output was sent to, when the output goes to a descriptor.
  const std::string piped = DiskFolder() + "/piped.out";
  int descriptor = -1;
  if (onDisk) {
    SetUp(scene, DiskFolder(), name);
    job.outputPath = DiskFolder() + "/" + name;
    if (destination == Destination::FromSuffix) job.outputPath.clear();
    if (destination == Destination::Descriptor) {
      descriptor = ::open(piped.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (descriptor < 0) Finding("no file for standard output");
      job.outputPath.clear();
      job.outputDescriptor = descriptor;
    }
  } else {
    job.files = &files;
  }
  job.drawInOrder = inOrder;
  job.threads = threads;
  try {
    const PlotOutcome outcome = RunPlotJob(job);
    saved.written = outcome.written;
    if (outcome.written != !options.layers.empty()) Finding("written although no layer was ticked");
    if (descriptor >= 0 && outcome.written) {
      if (outcome.outputPaths != std::vector<std::string>{kStandardOutputName}) {
        Finding("a save to standard output names other files");
      }
      files.outputs.push_back(ReadBytes(piped));
    } else if (onDisk) {
      for (const std::string& path : outcome.outputPaths) {
        files.outputs.push_back(ReadBytes(path));
        // The scene's own files are checked and removed below.
        if (scene == Scene::Nothing || scene == Scene::DeadSaveFiles) {
          std::filesystem::remove(path);
        }
      }
    }
    if (outcome.written) {
      if (outcome.outputPaths.size() != files.outputs.size()) {
        Finding("the save names other files than it writes");
      }
      CheckOutputs(files.outputs, outcome.messages, outcome.recordsLeftOut > 0, options, output);
    }
    saved.outputs = std::move(files.outputs);
  } catch (const LaytintError& error) {
    saved.error = error.what();
  }
  if (descriptor >= 0) {
    ::close(descriptor);
    std::filesystem::remove(piped);
  }
  if (onDisk) {
    const bool oneOutput = saved.written && saved.outputs.size() == 1;
    CheckAndClear(scene, DiskFolder(), name, saved.written,
                  oneOutput ? std::optional(saved.outputs[0]) : std::nullopt);
    if (const std::string left = LeftInFolder(DiskFolder()); !left.empty()) {
      Finding("a save on disk left files behind", left);
    }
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
  Output output;
  switch (byte(6) & 3) {
    case 1:
      output.compress = true;
      break;
    case 2:
      output.format = OutputFormat::Svg;
      break;
    case 3:
      output.format = OutputFormat::Html;
      break;
  }
  // The viewer is one page: a plot of pages is refused before it is drawn.
  settings.pages =
      (byte(6) & 4) != 0 && output.format != OutputFormat::Html ? Pages::PerLayer : Pages::Single;
  settings.legend = (byte(6) & 8) != 0;
  settings.ruler = (byte(6) & 0x10) != 0;
  settings.exactScale = (byte(6) & 0x20) != 0;
  output.embedFonts = (byte(6) & 0x40) != 0 && output.format != OutputFormat::Html;
  const std::optional<Scene> onDisk =
      (byte(6) & 0x80) != 0 ? std::optional(static_cast<Scene>(byte(5) & 7)) : std::nullopt;
  const Destination destination = !onDisk                ? Destination::Named
                                  : (byte(5) & 8) != 0    ? Destination::Descriptor
                                  : (byte(5) & 0x10) != 0 ? Destination::FromSuffix
                                                          : Destination::Named;

  const auto* text = reinterpret_cast<const char*>(data);
  // Any bytes: the suffix goes into the title block, and names the file only where a save on
  // disk is asked to make the name (one that names no file is refused then).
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
  const Saved saved =
      Save(*design, settings, output, density, seed, false, threads, onDisk, destination);
  // A save refused for what stands at its name, or for where its output goes (SVG pages to
  // one descriptor, a suffix that names no file), has nothing to compare.
  if (compareInOrder && !(onDisk && Refuses(*onDisk)) && destination == Destination::Named) {
    const Saved inOrder = Save(*design, settings, output, density, seed, true, 1, std::nullopt);
    if (inOrder.error != saved.error) {
      Finding("the save drawing in order fails otherwise",
              inOrder.error.value_or(saved.error.value_or("")));
    }
    if (inOrder.written != saved.written || inOrder.outputs != saved.outputs) {
      Finding("the save drawing in order writes other bytes");
    }
  }
  return 0;
}
