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
// Input: three bytes of choices, then the old design, then the new one.
//   byte 0     bit 0 align by the outline; bits 1-3 which of kLayerSets is compared
//   byte 1, 2  the old design's length (byte 1 | byte 2 << 8); what follows it is the new one
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diff_job.h"
#include "util/errors.h"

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

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "diff_fuzz: %s\n", what);
  std::abort();
}

// The comparison of `oldBytes` with `newBytes`, or nothing when the job refuses or fails.
std::optional<DiffOutcome> Compare(const std::shared_ptr<const std::string>& oldBytes,
                                   const std::shared_ptr<const std::string>& newBytes,
                                   const std::vector<std::string>& layers, bool align) {
  DiffJob job;
  job.oldDesign = DesignSource::InMemory("old.ORV", oldBytes);
  job.newDesign = DesignSource::InMemory("new.ORV", newBytes);
  job.layers = layers;
  job.alignment = align ? DiffAlignment::Outline : DiffAlignment::None;
  try {
    return RunDiffJob(job);
  } catch (const LaytintError&) {
    return std::nullopt;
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
  const std::size_t oldLength =
      std::min<std::size_t>(data[1] | static_cast<std::size_t>(data[2]) << 8, size - kChoiceBytes);
  const auto* text = reinterpret_cast<const char*>(data + kChoiceBytes);
  const auto oldBytes = std::make_shared<const std::string>(text, oldLength);
  const auto newBytes =
      std::make_shared<const std::string>(text + oldLength, size - kChoiceBytes - oldLength);

  const std::optional<DiffOutcome> forward = Compare(oldBytes, newBytes, layers, align);
  const std::optional<DiffOutcome> backward = Compare(newBytes, oldBytes, layers, align);
  if (forward.has_value() != backward.has_value()) Finding("refused one way round only");
  if (forward) CheckSwapped(*forward, *backward);

  // A design against itself, when it can be read: with the outline, it aligns with no offset.
  if (const std::optional<DiffOutcome> same = Compare(oldBytes, oldBytes, layers, align)) {
    CheckIdentical(*same);
  }
  return 0;
}
