// Two revisions compared from memory, as laytint-diff compares them: both designs come from
// the fuzzer's bytes, and the comparison must hold what a comparison means whatever they are.
//   - A design against itself is identical: every element unchanged, none added, removed or
//     reassigned, on every layer and net.
//   - Comparing the other way round swaps what was added and removed; the reassigned and the
//     unchanged stay as they are, and so do the nets touched. An offset found by the outlines
//     is the opposite one.
// LaytintError is a refusal the program foresees (a design it cannot read, outlines that no
// translation maps), but it must be the same both ways round; any other exception, a sanitizer
// report or a failed check is a finding.
//
// The forward comparison may be drawn, into memory through the very code that writes files:
// each document must be one its readers take (the PDF's frame and content, the SVG's XML, the
// HTML page's facts as JSON), with a page for each changed layer and none for one unchanged.
//
// Input: three bytes of choices, then the old design, then the new one.
//   byte 0     bit 0 align by the outline; bits 1-3 which of kLayerSets is compared;
//              bits 4-5 the forward drawing (0 none, 1 PDF, 2 SVG, 3 HTML); bit 6 every layer
//              on one page; bit 7 the ruler
//   byte 1, 2  the old design's length (byte 1 | (byte 2 & 0x1F) << 8, at most the 4 KiB an
//              input holds); what follows it is the new one
//   byte 2     bit 5 the PDF's content compressed, bit 6 mirrored, bit 7 the colour-blind
//              palette
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diff_job.h"
#include "document_checks.h"
#include "draw/save_files.h"
#include "util/errors.h"
#include "util/messages.h"

namespace {

using namespace laytint;

constexpr std::size_t kChoiceBytes = 3;

// Every layer; then sets of one kind of pass each (pads, both groups, the rats layer).
const std::array<std::vector<std::string>, 8> kLayerSets = {{
    {},
    {"OUTLB"},
    {"TOP1", "BOT1"},
    {"TOP1", "VDD1", "GND1", "BOT13"},
    {"SILK1A", "REGISTA", "REGISTB", "SILK1B"},
    {"METALUA", "METALLB", "HOLEA"},
    {"P角度A", "OUTLB", "RATSB"},
    {"RATSB"},
}};

}  // namespace

[[noreturn]] void laytint_fuzz::Finding(const char* what, std::string_view detail) {
  std::fprintf(stderr, "diff_fuzz: %s", what);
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

// The comparison of `oldBytes` with `newBytes`, drawn into `files` as `drawing` asks (when
// given), or nothing when the job refuses or fails.
std::optional<DiffOutcome> Compare(const std::shared_ptr<const std::string>& oldBytes,
                                   const std::shared_ptr<const std::string>& newBytes,
                                   const std::vector<std::string>& layers, bool align,
                                   const DiffDrawing* drawing = nullptr,
                                   MemoryOutputs* files = nullptr) {
  DiffJob job;
  job.oldDesign = DesignSource::InMemory("old.ORV", oldBytes);
  job.newDesign = DesignSource::InMemory("new.ORV", newBytes);
  job.layers = layers;
  job.alignment = align ? DiffAlignment::Outline : DiffAlignment::None;
  if (drawing != nullptr) {
    job.drawing = *drawing;
    job.files = files;
  }
  try {
    return RunDiffJob(job);
  } catch (const LaytintError&) {
    return std::nullopt;
  }
}

// The names of the pages drawn: the summary, then each changed pass (or every pass on one
// page). The viewer's one page has none.
std::vector<std::string> PageNames(const DiffOutcome& outcome, Pages pages) {
  std::vector<std::string> names{"summary"};
  if (pages == Pages::Single) {
    names.emplace_back("layers");
    return names;
  }
  const std::vector<ChangeCounts>& passes = outcome.comparison.passes;
  for (std::size_t pass = 0; pass < outcome.passNames.size(); ++pass) {
    if (pass < passes.size() && passes[pass].Changed()) names.push_back(outcome.passNames[pass]);
  }
  return names;
}

// An outline entry's title as the document writes a page's name: ASCII as a literal string,
// anything else as UTF-16BE in hex (only its start checked).
NOT_GUIDING bool TitleMatches(std::string_view title, const std::string& name) {
  bool ascii = true;
  for (const char c : name) {
    ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  }
  if (!ascii) return title.starts_with("<FEFF");
  std::string literal = "(";
  for (const char c : name) {
    if (c == '(' || c == ')' || c == '\\') literal += '\\';
    literal += c;
  }
  literal += ")\r\n";
  return title.starts_with(literal);
}

// A document of any number of pages, each named in the outline: a PDF as CheckPdf takes it,
// whose pages are `names` in order and then the keys' own pages (of later pages each), each
// with its content stream compressed as asked.
NOT_GUIDING void CheckDiffPdf(std::string_view pdf, bool compress,
                              const std::vector<std::string>& names) {
  if (!pdf.starts_with("%PDF-1.2\r\n")) Finding("no %PDF-1.2 header");
  // A PDF readers take; then what the comparison's drawing is, object by object.
  const PdfFacts facts = CheckPdf(pdf);
  const std::vector<std::size_t>& offsets = facts.offsets;
  const std::size_t objects = offsets.size() - 1;
  // Catalog, pages, resources, three of the font, info, the outline's root; four a page.
  if (objects < 8 || (objects - 8) % 4 != 0) {
    Finding("the objects are not those of whole pages");
  }
  const std::size_t pages = (objects - 8) / 4;
  if (pages != facts.pages) Finding("the objects are not those of the pages drawn");
  // After the pages drawn, a page of its own for each key that found no room on its page.
  if (pages < names.size() || pages > 2 * names.size() - 1) {
    Finding("the drawing has not a page for each changed layer");
  }
  std::size_t keyOf = 0;  // the page of the last key page's key
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t object = 9 + 4 * page;
    // The page's content stream, its length in the object after it, as asked for.
    const std::string head = std::to_string(object + 1) + " 0 obj\r\n<<\r\n/Length " +
                             std::to_string(object + 2) + " 0 R\r\n" +
                             (compress ? "/Filter /FlateDecode\r\n" : "") + ">>\r\nstream\r\n";
    if (pdf.substr(offsets[object + 1], head.size()) != head) {
      Finding("a content stream's dictionary is not what was asked for", head);
    }
    const std::size_t titleAt = pdf.find(" /Title ", offsets[object + 3]);
    if (titleAt == std::string_view::npos) Finding("a page has no outline entry");
    const std::string_view title = pdf.substr(titleAt + 8);
    if (page < names.size()) {
      if (!TitleMatches(title, names[page])) {
        Finding("a page's outline entry is not its name", names[page]);
      }
      continue;
    }
    do {
      ++keyOf;
    } while (keyOf < names.size() && !TitleMatches(title, names[keyOf] + " key"));
    if (keyOf == names.size()) Finding("a page after those drawn is no key of one of them", title);
  }
}

// The viewer's page (see CheckViewerPage): its facts tell each layer that holds elements and
// each change of the list.
NOT_GUIDING void CheckHtml(std::string_view html, const DiffOutcome& outcome) {
  const Json facts = CheckViewerPage(html);
  const Json* diff = facts.Member("diff");
  if (diff == nullptr || !diff->object) Finding("the viewer's facts tell no comparison");
  const Json* layers = diff->Member("layers");
  const Json* clusters = diff->Member("clusters");
  if (layers == nullptr || !layers->array || clusters == nullptr || !clusters->array) {
    Finding("the viewer's comparison has no layers or no changes");
  }
  std::size_t holding = 0;
  const std::vector<ChangeCounts>& passes = outcome.comparison.passes;
  for (std::size_t pass = 0; pass < passes.size() && pass < outcome.passNames.size(); ++pass) {
    if (!passes[pass].Empty()) ++holding;
  }
  if (layers->values.size() != holding) Finding("the viewer tells another number of layers");
  if (clusters->values.size() != outcome.changes.size()) {
    Finding("the viewer tells another number of changes than the list");
  }
}

// The documents of a drawing of `outcome`, as `drawing` asked for them.
void CheckDrawing(const DiffOutcome& outcome, const DiffDrawing& drawing,
                  const std::vector<std::string>& outputs) {
  for (const std::string& message : outcome.messages) {
    if (message == kMessageBadPdf) Finding("the drawing reports a bad PDF");
  }
  if (outcome.outputPaths.size() != outputs.size()) {
    Finding("the drawing names other files than it writes");
  }
  const std::vector<std::string> names = PageNames(outcome, drawing.options.pages);
  switch (drawing.format) {
    case OutputFormat::Pdf:
      if (outputs.size() != 1) Finding("a PDF drawing is not one file");
      CheckDiffPdf(outputs[0], drawing.compress, names);
      break;
    case OutputFormat::Svg:
      if (outputs.size() != names.size()) Finding("an SVG drawing has not a file for each page");
      for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outcome.outputPaths[i].ends_with("_" + names[i] + ".svg")) {
          Finding("an SVG page's file is not named after its page", outcome.outputPaths[i]);
        }
        CheckSvg(outputs[i]);
      }
      break;
    case OutputFormat::Html:
      if (outputs.size() != 1) Finding("the viewer's drawing is not one file");
      CheckHtml(outputs[0], outcome);
      break;
  }
}

void CheckIdentical(const DiffOutcome& same) {
  if (!same.comparison.Identical()) Finding("a design differs from itself");
  for (const ChangeCounts& pass : same.comparison.passes) {
    if (pass.Changed()) Finding("a design changes a layer against itself");
  }
  if (!same.comparison.nets.empty()) Finding("a design touches nets against itself");
  if (same.offset.dx != 0 || same.offset.dy != 0) Finding("a design moved against itself");
}

void CheckSwapped(const DiffOutcome& forward, const DiffOutcome& backward) {
  const ElementComparison& f = forward.comparison;
  const ElementComparison& b = backward.comparison;
  if (f.passes.size() != b.passes.size()) Finding("the two ways compare different passes");
  for (std::size_t i = 0; i < f.passes.size(); ++i) {
    const ChangeCounts& one = f.passes[i];
    const ChangeCounts& other = b.passes[i];
    if (one.added != other.removed || one.removed != other.added ||
        one.reassigned != other.reassigned || one.unchanged != other.unchanged) {
      Finding("a layer's counts are not the same both ways round");
    }
  }
  if (f.nets.size() != b.nets.size()) Finding("the two ways touch different nets");
  for (const auto& [net, counts] : f.nets) {
    const auto other = b.nets.find(net);
    if (other == b.nets.end() || counts.added != other->second.removed ||
        counts.removed != other->second.added || counts.reassigned != other->second.reassigned) {
      Finding("a net's counts are not the same both ways round");
    }
  }
  if (f.Identical() != b.Identical()) Finding("identical one way round only");
  if (forward.offset.dx != -backward.offset.dx || forward.offset.dy != -backward.offset.dy) {
    Finding("the outlines' offset is not the opposite one the other way round");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const bool align = (data[0] & 1) != 0;
  const std::vector<std::string>& layers = kLayerSets[(data[0] >> 1) & 7];
  std::optional<DiffDrawing> drawing;
  if (const unsigned format = data[0] >> 4 & 3; format != 0) {
    drawing.emplace();
    drawing->enabled = true;
    drawing->format = format == 1   ? OutputFormat::Pdf
                      : format == 2 ? OutputFormat::Svg
                                    : OutputFormat::Html;
    drawing->options.pages = (data[0] & 0x40) != 0 ? Pages::Single : Pages::PerLayer;
    drawing->options.ruler = (data[0] & 0x80) != 0;
    drawing->compress = (data[2] & 0x20) != 0;
    drawing->options.mirror = (data[2] & 0x40) != 0;
    drawing->colourBlind = (data[2] & 0x80) != 0;
  }
  const std::size_t oldLength = std::min<std::size_t>(
      data[1] | static_cast<std::size_t>(data[2] & 0x1F) << 8, size - kChoiceBytes);
  const auto* text = reinterpret_cast<const char*>(data + kChoiceBytes);
  const auto oldBytes = std::make_shared<const std::string>(text, oldLength);
  const auto newBytes =
      std::make_shared<const std::string>(text + oldLength, size - kChoiceBytes - oldLength);

  std::optional<DiffOutcome> forward;
  if (drawing) {
    MemoryOutputs files;
    forward = Compare(oldBytes, newBytes, layers, align, &*drawing, &files);
    if (forward) CheckDrawing(*forward, *drawing, files.outputs);
  }
  // Without a drawing, or when the drawing refused (a page larger than readers take): the
  // comparison alone, refused or not as the other way round is.
  if (!forward) forward = Compare(oldBytes, newBytes, layers, align);
  const std::optional<DiffOutcome> backward = Compare(newBytes, oldBytes, layers, align);
  if (forward.has_value() != backward.has_value()) Finding("refused one way round only");
  if (forward) CheckSwapped(*forward, *backward);

  // A design against itself, when it can be read: with the outline, it aligns with no offset.
  if (const std::optional<DiffOutcome> same = Compare(oldBytes, oldBytes, layers, align)) {
    CheckIdentical(*same);
  }
  return 0;
}
