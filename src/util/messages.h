#pragma once
// The user-facing messages of the program, in one place (UTF-8; the front ends show them).
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

inline constexpr const char* kMessageNoLayer = "層を選択してください";
inline constexpr const char* kMessageBadPdf = "出力されたPDFは正しくありません";
inline constexpr const char* kMessageBadScale =
    "出力できないサイズか入力が適切ではありませんのでデフォルトサイズにもどります";
// A key was asked for on a plot in black: there are no colours to key.
inline constexpr const char* kMessageKeyWithoutColours =
    "no key drawn: a key shows layer colours or net colours, and this plot has neither";

// What became of a page's key (`page`: the page's name; empty: the plot's one page).
// It has no rows: the page draws no net that the net configuration gives a colour.
inline std::string KeyWithoutEntriesMessage(std::string_view page) {
  if (page.empty()) return "no key drawn: the plot draws no net with a net colour";
  return "no key on page '" + std::string(page) + "': it draws no net with a net colour";
}
// The drawing leaves it no room on its page: it is on a page of its own at the end.
inline std::string KeyOnItsOwnPageMessage(std::string_view page) {
  return (page.empty() ? "the key" : "the key of page '" + std::string(page) + "'") +
         " is on a page of its own at the end: the drawing leaves it no room";
}
// The same where the output holds no further page (an SVG or HTML file is one page).
inline std::string KeyLeftOutMessage(std::string_view page) {
  return (page.empty() ? "the key" : "the key of page '" + std::string(page) + "'") +
         " is left out: the drawing leaves it no room, and this output holds one page";
}

// Where a drawing went: "wrote 'a_DIFF.PDF'", or its files one after another.
inline std::string DrawingWrittenMessage(const std::vector<std::string>& paths) {
  std::string message = "wrote ";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) message += ", ";
    message += "'" + paths[i] + "'";
  }
  return message;
}

}  // namespace laytint
