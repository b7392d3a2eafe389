#include "design/net_config.h"

#include <string_view>

#include "design/design_record.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr std::string_view kSectionStart = "#NETCFG";
constexpr std::string_view kSectionEnd = "#END";
// Two spaces on each side of the colon: "NET : <" is no entry.
constexpr std::string_view kNetEntry = "NET  :  <";
// The colour line is the sixth after the entry line; the five between are not looked at.
constexpr int kLinesToColour = 6;

// The colour line's text with every "<" removed, every "> " turned into "," and every space
// removed, in this order.
std::string CleanColourLine(std::string_view line) {
  std::string withoutOpen;
  withoutOpen.reserve(line.size());
  for (const char c : line) {
    if (c != '<') withoutOpen += c;
  }
  std::string cleaned;
  cleaned.reserve(withoutOpen.size());
  for (std::size_t i = 0; i < withoutOpen.size(); ++i) {
    if (withoutOpen[i] == '>' && i + 1 < withoutOpen.size() && withoutOpen[i + 1] == ' ') {
      cleaned += ',';
      ++i;
    } else if (withoutOpen[i] != ' ') {
      cleaned += withoutOpen[i];
    }
  }
  return cleaned;
}

}  // namespace

void ReadNetSection(LineReader& reader, NetColourNumbers& list) {
  list.assign(1, -1.0);
  // The "#NETCFG" line is the current line; the section ends when the current line is
  // exactly "#END". A section that the file's end cuts short keeps what was read.
  std::string_view line;
  bool atEnd = false;
  while (!atEnd) {
    if (!reader.Next(line)) return;
    if (line == kSectionEnd) break;
    if (!StartsWith(line, kNetEntry)) continue;
    for (int i = 0; i < kLinesToColour; ++i) {
      if (!reader.Next(line)) return;  // no colour line: the entry adds nothing
    }
    // The cleaned colour line becomes the current line, so it is what the "#END" test sees.
    const std::string cleaned = CleanColourLine(line);
    list.push_back(ReadDecimal(std::string_view(cleaned).substr(0, cleaned.find(','))));
    atEnd = cleaned == kSectionEnd;
  }
}

void ReadNetConfig(const DesignSource& source, NetColourNumbers& list, const ProgressFn& progress) {
  LineReader reader(source);
  int linesSinceYield = 0;
  std::string_view line;
  while (reader.Next(line)) {
    if (++linesSinceYield >= kLinesPerYield) {
      linesSinceYield = 0;
      if (progress) progress(reader.BytesConsumed(), reader.FileSize());
    }
    if (StartsWith(line, kSectionStart)) {
      ReadNetSection(reader, list);
      return;
    }
  }
}

void ReadNetConfigAt(const DesignSource& source, std::uint64_t sectionOffset, NetColourNumbers& list) {
  LineReader reader(source, sectionOffset);
  std::string_view line;
  if (reader.Next(line) && reader.LineOffset() == sectionOffset &&
      StartsWith(line, kSectionStart)) {
    ReadNetSection(reader, list);
    return;
  }
  ReadNetConfig(source, list);  // the file changed since the offset was found
}

}  // namespace laytint
