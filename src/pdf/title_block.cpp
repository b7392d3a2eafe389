#include "pdf/title_block.h"

#include <string>

#include "util/cp932.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr double kTitleX = 80;  // points; neither the page offsets nor the mirror move it
constexpr double kTitleY = 10;

// A PDF literal string holds any bytes except unbalanced parentheses and backslashes, which
// are escaped; CR and LF are escaped too, so the caption stays one line of the stream. The
// text is CP932: a trail byte 0x5C of a double-byte character (表 = 95 5C) is escaped like any
// other, since a PDF reader unescapes bytes before it decodes characters.
void AppendEscaped(std::string& out, std::string_view cp932) {
  for (const char c : cp932) {
    switch (c) {
      case '\\':
      case '(':
      case ')':
        out += '\\';
        out += c;
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

void WriteTitleBlock(Canvas& canvas, std::string_view suffix, bool mirror, double scale,
                     std::string_view paperLabel) {
  std::string caption = "層 :";
  caption += suffix;
  caption += " 　 面視：";
  caption += mirror ? "BOTTOM VIEW" : "TOP VIEW";
  caption += " 　サイズ： ";
  AppendNumber(caption, 100 * scale);
  caption += "%  ";
  caption += paperLabel;

  std::string position = "1 0 0 1 ";
  AppendNumber(position, kTitleX);
  position += ' ';
  AppendNumber(position, kTitleY);
  position += " Tm    % moveto";

  std::string show = "(";
  AppendEscaped(show, Utf8ToCp932(caption));
  show += ") Tj     % show";

  canvas.WriteLine("0 0 0 rg");
  canvas.WriteLine("BT");
  canvas.WriteLine("/F1 12 Tf            % setfont");
  canvas.WriteLine(position);
  canvas.WriteLine(show);
  canvas.WriteLine("ET");
}

}  // namespace laytint
