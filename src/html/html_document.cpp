#include "html/html_document.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "html/viewer_assets.h"
#include "util/number_text.h"
#include "util/units.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// Everything the page needs is inline; nothing may come from elsewhere, not even a font.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:";

// The bytes of the drawing go to the file in pieces of about this size.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

void AppendHtmlText(std::string& out, std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    const std::string_view bytes = text.substr(0, sequence.length);
    text.remove_prefix(sequence.length);
    if (!sequence.wellFormed) {
      out += kReplacement;
    } else if (sequence.code == '<') {
      out += "&lt;";
    } else if (sequence.code == '>') {
      out += "&gt;";
    } else if (sequence.code == '&') {
      out += "&amp;";
    } else if (sequence.code < 0x20) {
      out += ' ';
    } else {
      out += bytes;
    }
  }
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  AppendJsonText(out, text);
  out += '"';
}

}  // namespace

void AppendJsonText(std::string& out, std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  static constexpr char kHex[] = "0123456789abcdef";
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    const std::string_view bytes = text.substr(0, sequence.length);
    text.remove_prefix(sequence.length);
    if (!sequence.wellFormed) {
      out += kReplacement;
    } else if (sequence.code == '"' || sequence.code == '\\') {
      out += '\\';
      out += static_cast<char>(sequence.code);
    } else if (sequence.code < 0x20 || sequence.code == '<' || sequence.code == '>' ||
               sequence.code == '&') {
      out += "\\u00";
      out += kHex[(sequence.code >> 4) & 0xF];
      out += kHex[sequence.code & 0xF];
    } else {
      out += bytes;
    }
  }
}

void AppendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
  if (rest == 2) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
  out += kAlphabet[(v >> 18) & 63];
  out += kAlphabet[(v >> 12) & 63];
  out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out += '=';
}

// The segments of the page: canvases in memory, appended to the page's in order when placed.
class HtmlDocument::PageSegments final : public ContentSegments {
 public:
  PageSegments(HtmlCanvas& page, const PageSetup& setup, const CanvasStyle& style)
      : page_(page), setup_(setup), style_(style) {}

  Canvas& Add() override {
    auto& canvas = pending_.emplace_back(std::make_unique<HtmlCanvas>(setup_, style_));
    canvas->CountLeftOutIn(page_.LeftOut());
    canvas->BeginSegment();
    return *canvas;
  }

  void Place(const std::function<void()>& checkCancel) override {
    for (auto& canvas : pending_) {
      if (checkCancel) checkCancel();
      page_.Append(std::move(*canvas));
      canvas.reset();
    }
    pending_.clear();
  }

 private:
  HtmlCanvas& page_;
  const PageSetup& setup_;
  CanvasStyle style_;
  std::vector<std::unique_ptr<HtmlCanvas>> pending_;
};

HtmlDocument::HtmlDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
                           HtmlFacts facts)
    : files_(files), page_(page), facts_(std::move(facts)), output_(files.CreateOutput()) {
  canvas_ = std::make_unique<HtmlCanvas>(page, style);
  segments_ = std::make_unique<PageSegments>(*canvas_, page, style);
}

HtmlDocument::~HtmlDocument() = default;

ContentSegments* HtmlDocument::Segments(std::size_t) { return segments_.get(); }

std::vector<std::string> HtmlDocument::Finish(const std::function<void()>& checkCancel) {
  segments_->Place(checkCancel);  // any the drawing left unplaced
  std::string out;
  out.reserve(kWriteBytes + 4096);
  const auto flush = [&](bool always) {
    if (!always && out.size() < kWriteBytes) return;
    if (checkCancel) checkCancel();
    output_->Write(out);
    out.clear();
  };

  out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += kContentSecurityPolicy;
  out += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"generator\" content=\"laytint " LAYTINT_VERSION "\">\n<title>";
  AppendHtmlText(out, facts_.design);
  out += " — laytint</title>\n<style>\n";
  out += kViewerStyle;
  out += "</style>\n</head>\n<body>\n<script type=\"application/json\" id=\"laytint-plot\">\n";

  // The facts and the page's mapping (the inverse of MapPoint, for the cursor's position).
  out += "{\"design\":";
  AppendJsonString(out, facts_.design);
  out += ",\"date\":";
  AppendJsonString(out, facts_.date);
  out += ",\"caption\":";
  AppendJsonString(out, facts_.caption);
  out += ",\"scale\":";
  AppendNumber(out, facts_.scale);
  out += ",\"mirror\":";
  out += facts_.mirror ? "true" : "false";
  out += ",\"page\":{\"width\":";
  AppendNumber(out, page_.widthPt);
  out += ",\"height\":";
  AppendNumber(out, page_.heightPt);
  out += ",\"offsetX\":";
  AppendNumber(out, page_.pageOffsetX);
  out += ",\"offsetY\":";
  AppendNumber(out, page_.pageOffsetY);
  out += ",\"mirrorOffset\":";
  AppendNumber(out, page_.mirrorOffset);
  out += ",\"pointsPerMm\":";
  AppendNumber(out, facts_.pointsPerMm);
  out += ",\"sheet\":";
  AppendJsonString(out, page_.paperLabel);
  out += "},\"layers\":[";
  bool firstLayer = true;
  for (const std::string& layer : facts_.layers) {
    if (!firstLayer) out += ',';
    firstLayer = false;
    AppendJsonString(out, layer);
  }
  out += "],\n\"groups\":[";
  bool firstGroup = true;
  for (const HtmlGroup& group : canvas_->Groups()) {
    // Every chosen layer has its line in the panel, drawn or not; the other groups when drawn.
    const bool chosenLayer =
        std::find(facts_.layers.begin(), facts_.layers.end(), group.name) != facts_.layers.end();
    if (group.ops.empty() && !chosenLayer) continue;
    out += firstGroup ? "\n" : ",\n";
    firstGroup = false;
    out += "{\"name\":";
    AppendJsonString(out, group.name);
    out += ",\"texts\":[";
    for (std::size_t i = 0; i < group.texts.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, group.texts[i]);
    }
    out += "],\"ops\":\"";
    // Base64 in pieces of whole 3-byte groups, so that the pieces join into one.
    constexpr std::size_t kPiece = 3 * 256 * 1024;
    const std::string_view ops = group.ops;
    for (std::size_t at = 0; at < ops.size(); at += kPiece) {
      AppendBase64(out, ops.substr(at, kPiece));
      flush(false);
    }
    out += "\",\"numbers\":\"";
    const std::string_view numbers(reinterpret_cast<const char*>(group.numbers.data()),
                                   group.numbers.size() * sizeof(float));
    for (std::size_t at = 0; at < numbers.size(); at += kPiece) {
      AppendBase64(out, numbers.substr(at, kPiece));
      flush(false);
    }
    out += "\"}";
  }
  out += "\n]}\n</script>\n<script>\n";
  out += kViewerScript;
  out += "</script>\n</body>\n</html>\n";
  flush(true);
  files_.Commit(*output_, checkCancel);
  return {};
}

}  // namespace laytint
