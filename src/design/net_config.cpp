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

// The name in an entry line: what follows "NET  :  <", up to the line's last ">".
std::string_view EntryName(std::string_view line) {
  const std::string_view name = line.substr(kNetEntry.size());
  return name.substr(0, name.rfind('>'));
}

}  // namespace

void ReadNetSection(LineReader& reader, NetColourNumbers& list, NetNames* names) {
  list.assign(1, -1.0);
  if (names != nullptr) names->assign(1, std::string());
  std::string name;
  // The "#NETCFG" line is the current line; the section ends when the current line is
  // exactly "#END". A section that the file's end cuts short keeps what was read.
  std::string_view line;
  bool atEnd = false;
  while (!atEnd) {
    if (!reader.Next(line)) return;
    if (line == kSectionEnd) break;
    if (!StartsWith(line, kNetEntry)) continue;
    if (names != nullptr) name.assign(EntryName(line));  // copied: the next read replaces the line
    for (int i = 0; i < kLinesToColour; ++i) {
      if (!reader.Next(line)) return;  // no colour line: the entry adds nothing
    }
    // The cleaned colour line becomes the current line, so it is what the "#END" test sees.
    const std::string cleaned = CleanColourLine(line);
    list.push_back(ReadDecimal(std::string_view(cleaned).substr(0, cleaned.find(','))));
    if (names != nullptr) names->push_back(name);
    atEnd = cleaned == kSectionEnd;
  }
}

void ReadNetConfig(const DesignSource& source, NetColourNumbers& list, const ProgressFn& progress,
                   NetNames* names) {
  LineReader reader(source);
  int linesSinceYield = 0;
  std::string_view line;
  while (reader.Next(line)) {
    if (++linesSinceYield >= kLinesPerYield) {
      linesSinceYield = 0;
      if (progress) progress(reader.BytesConsumed(), reader.FileSize());
    }
    if (StartsWith(line, kSectionStart)) {
      ReadNetSection(reader, list, names);
      return;
    }
  }
}

void ReadNetConfigAt(const DesignSource& source, std::uint64_t sectionOffset,
                     NetColourNumbers& list, NetNames* names) {
  LineReader reader(source, sectionOffset);
  std::string_view line;
  if (reader.Next(line) && reader.LineOffset() == sectionOffset &&
      StartsWith(line, kSectionStart)) {
    ReadNetSection(reader, list, names);
    return;
  }
  ReadNetConfig(source, list, {}, names);  // the file changed since the offset was found
}

}  // namespace laytint
