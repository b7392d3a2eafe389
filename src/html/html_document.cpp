#include "html/html_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include <zlib.h>

#include "html/viewer_assets.h"
#include "html/viewer_records.h"
#include "util/base64.h"
#include "util/base85.h"
#include "util/cp932.h"
#include "util/errors.h"
#include "util/json_writer.h"
#include "util/number_text.h"
#include "util/units.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// Everything the page needs is inline; nothing may come from elsewhere, not even a font. The
// viewer's drawing workers run its own script, made into a blob: URL by the page itself.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; worker-src blob:; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:";
// The family the page's own font goes by; the viewer's style and its canvas's texts name it
// first, a reader's fonts after it.
constexpr std::string_view kPageFontFamily = "laytint-page";
// What every page may show in its own font beside the design's text: ASCII's printable
// characters (numbers, units, Latin names).
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kLastPrintable = 0x7E;

// The bytes of the page go to the file in pieces of about this size.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;
// The drawing is read back, and compressed, in pieces of this size.
constexpr std::size_t kReadPiece = std::size_t{256} * 1024;
// What a segment's canvas buffers before it writes to its file: many segments are drawn at once.
constexpr std::size_t kSegmentFlushBytes = std::size_t{64} * 1024;
// zlib's level for the drawing: its default. A page is opened more often than saved: the
// fastest level makes pages a fifth larger (a 20 MB design's 4.5 MiB instead of 3.8) for a save
// two fifths faster (a 200 MB design's 5.2 s instead of 8.8).
constexpr int kDrawingLevel = 6;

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

// The drawing's stream as the page holds it: zlib-compressed (which browsers undo themselves,
// DecompressionStream "deflate"), then in base 85 (util/base85.h), appended to `out` as it is
// read from `drawing`; `flush` hands `out` to the file whenever it has grown.
void AppendPackedDrawing(SaveFile& drawing, std::string& out, const std::function<void()>& flush,
                         const std::function<void()>& checkCancel) {
  z_stream z{};
  if (deflateInit(&z, kDrawingLevel) != Z_OK) {
    throw CompressionError("zlib could not start a compression");
  }
  struct End {
    z_stream& z;
    ~End() { deflateEnd(&z); }
  } end{z};
  std::string in(kReadPiece, '\0');
  std::string packed(kReadPiece, '\0');
  std::string pending;  // packed bytes waiting for a whole group of four
  const auto encode = [&](std::size_t count) {
    pending.append(packed.data(), count);
    const std::size_t whole = pending.size() / 4 * 4;
    AppendBase85(out, std::string_view(pending).substr(0, whole));
    pending.erase(0, whole);
    flush();
  };
  const std::uint64_t size = drawing.Size();
  std::uint64_t at = 0;
  for (;;) {
    if (z.avail_in == 0 && at < size) {
      if (checkCancel) checkCancel();
      const std::size_t n = drawing.ReadAt(
          at, in.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size - at, in.size())));
      if (n == 0) throw WorkFileShortError(drawing.ShownName());
      at += n;
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
    }
    const int mode = at >= size ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(packed.data());
      z.avail_out = static_cast<uInt>(packed.size());
      status = deflate(&z, mode);
      if (status == Z_STREAM_ERROR) throw CompressionError("zlib could not compress the drawing");
      encode(packed.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (status == Z_STREAM_END) break;
  }
  AppendBase85(out, pending);
}

// A colour as CSS writes it, #rrggbb.
std::string CssColour(const Colour& colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (const double channel : {colour.red, colour.green, colour.blue}) {
    const int level = static_cast<int>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
    out += kHex[level >> 4];
    out += kHex[level & 0xF];
  }
  return out;
}

// A comparison's facts: "diff":{...}.
void WriteDiffFacts(JsonWriter& json, const HtmlDiffFacts& diff) {
  json.Key("diff");
  json.BeginObject();
  json.Key("old");
  json.FileName(diff.oldDesign);
  json.Key("new");
  json.FileName(diff.newDesign);
  json.Key("offsetMm");
  json.BeginArray();
  json.Number(diff.offsetMm[0]);
  json.Number(diff.offsetMm[1]);
  json.EndArray();
  json.Key("classes");
  json.BeginArray();
  for (const HtmlDiffClass& type : diff.classes) {
    json.BeginObject();
    json.Key("name");
    json.String(type.name);
    json.Key("colour");
    json.String(CssColour(type.colour));
    json.Key("text");
    json.String(type.keyText);
    json.EndObject();
  }
  json.EndArray();
  json.Key("layers");
  json.BeginArray();
  for (const HtmlDiffLayer& layer : diff.layers) {
    json.BeginObject();
    json.Key("name");
    json.String(layer.name);
    for (const auto& [field, count] :
         {std::pair{"added", layer.added}, std::pair{"removed", layer.removed},
          std::pair{"reassigned", layer.reassigned}, std::pair{"unchanged", layer.unchanged}}) {
      json.Key(field);
      json.Count(count);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("clusters");
  json.BeginArray();
  for (const HtmlDiffCluster& cluster : diff.clusters) {
    json.LineBreak();
    json.BeginObject();
    json.Key("number");
    json.Count(cluster.number);
    json.Key("layer");
    json.String(cluster.layer);
    json.Key("class");
    json.String(cluster.elementClass);
    json.Key("elements");
    json.Count(cluster.elements);
    json.Key("nets");
    json.String(cluster.nets);
    json.Key("at");
    json.BeginArray();
    json.Number(cluster.centrePt.x);
    json.Number(cluster.centrePt.y);
    json.EndArray();
    json.Key("radiusPt");
    json.Number(cluster.radiusPt);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// What the stream of the design's records needs beside it: "records":{...}, its stacks' sizes
// in millimetres.
void WriteRecordFacts(JsonWriter& json, const ViewerRecords& records, std::uint64_t bytes) {
  static constexpr double kMmPerSizeUnit = 0.001;
  json.Key("records");
  json.BeginObject();
  json.Key("bytes");
  json.Count(bytes);
  json.Key("packed");
  json.String("deflate");
  json.Key("count");
  json.Count(records.records);
  json.Key("stacks");
  json.BeginArray();
  for (const ViewerRecordStack& stack : records.stacks) {
    json.BeginObject();
    json.Key("kind");
    json.String(stack.kind == ViewerRecordStack::Kind::Via   ? "via"
                : stack.kind == ViewerRecordStack::Kind::Arc ? "arc"
                                                             : "pad");
    if (stack.kind != ViewerRecordStack::Kind::Arc) {
      for (const auto& [side, width, height, rectangle] :
           {std::tuple{"top", stack.topWidth, stack.topHeight, stack.topRectangle},
            std::tuple{"bottom", stack.bottomWidth, stack.bottomHeight, stack.bottomRectangle}}) {
        json.Key(side);
        json.BeginArray();
        json.Number(width * kMmPerSizeUnit);
        json.Number(height * kMmPerSizeUnit);
        json.Bool(rectangle);
        json.EndArray();
      }
      json.Key("drill");
      json.Number(stack.drill * kMmPerSizeUnit);
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The text of the page that comes from the design and its plot, in UTF-8: its title block and
// captions (the groups' texts), the header's facts, layer and group names, net names, and a
// comparison's key, file names and the nets of its changes.
std::vector<std::string> DesignTextOf(const HtmlFacts& facts,
                                      const std::vector<HtmlGroup>& groups) {
  std::vector<std::string> texts{FileNameToUtf8(facts.design), facts.date, facts.caption};
  texts.insert(texts.end(), facts.layers.begin(), facts.layers.end());
  for (const HtmlGroup& group : groups) {
    texts.push_back(group.name);
    texts.insert(texts.end(), group.texts.begin(), group.texts.end());
  }
  for (const std::string& name : facts.netNames) {
    if (HasNonAscii(name)) texts.push_back(DecodeCp932(name));
  }
  if (facts.diff) {
    texts.push_back(FileNameToUtf8(facts.diff->oldDesign));
    texts.push_back(FileNameToUtf8(facts.diff->newDesign));
    for (const HtmlDiffClass& type : facts.diff->classes) texts.push_back(type.keyText);
    for (const HtmlDiffCluster& cluster : facts.diff->clusters) texts.push_back(cluster.nets);
  }
  return texts;
}

// The @font-face of the subset of `font` that draws `texts`, the viewer's own labels and
// ASCII: a TrueType font as a data URL.
std::string PageFontFace(EmbeddedFont& font, const std::vector<std::string>& texts) {
  std::string printable;
  for (char32_t c = kFirstPrintable; c <= kLastPrintable; ++c) printable += static_cast<char>(c);
  font.Glyphs(printable);
  for (const std::string& text : texts) font.Glyphs(text);
  for (const char* part :
       {kViewerEngineScript, kViewerServiceScript, kViewerLogicScript, kViewerPageScript,
        kViewerDrawersScript, kViewerDrawingScript, kViewerNetsScript, kViewerInputScript,
        kDiffViewerScript}) {
    font.Glyphs(part);
  }
  const FontSubset subset = font.CutSubset();
  std::string face = "@font-face { font-family: '";
  face += kPageFontFamily;
  face += "'; src: url(data:font/ttf;base64,";
  AppendBase64(face, subset.file);
  face += ") format('truetype'); }\n";
  return face;
}

}  // namespace

// The segments of the page: each a canvas writing to a work file of its own, put after the
// page's drawing in the page's work file when placed.
class HtmlDocument::PageSegments final : public ContentSegments {
 public:
  PageSegments(SaveFiles& files, HtmlCanvas& page, const PageSetup& setup, const CanvasStyle& style)
      : files_(files), page_(page), setup_(setup), style_(style) {}

  Canvas& Add() override {
    Segment& segment = pending_.emplace_back();
    segment.file = files_.CreateWorkFile();
    segment.canvas =
        std::make_unique<HtmlCanvas>(*segment.file, setup_, style_, kSegmentFlushBytes);
    segment.canvas->CountLeftOutIn(page_.LeftOut());
    segment.canvas->BeginSegment();
    return *segment.canvas;
  }

  void Place(const std::function<void()>& checkCancel) override {
    for (Segment& segment : pending_) {
      segment.canvas->Flush();
      page_.Append(*segment.canvas, *segment.file, checkCancel);
      // Done with: the segment's file goes at once, so that the save never holds two copies.
      segment.canvas.reset();
      segment.file.reset();
    }
    pending_.clear();
  }

 private:
  struct Segment {
    std::unique_ptr<SaveFile> file;
    std::unique_ptr<HtmlCanvas> canvas;
  };

  SaveFiles& files_;
  HtmlCanvas& page_;
  const PageSetup& setup_;
  CanvasStyle style_;
  std::vector<Segment> pending_;
};

HtmlDocument::HtmlDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
                           HtmlFacts facts, HtmlPageFont font)
    : files_(files),
      page_(page),
      facts_(std::move(facts)),
      font_(font),
      output_(files.CreateOutput()),
      drawing_(files.CreateWorkFile()) {
  canvas_ = std::make_unique<HtmlCanvas>(*drawing_, page, style);
  segments_ = std::make_unique<PageSegments>(files, *canvas_, page, style);
}

HtmlDocument::~HtmlDocument() = default;

ContentSegments* HtmlDocument::Segments(std::size_t) { return segments_.get(); }

std::vector<std::string> HtmlDocument::Finish(const std::function<void()>& checkCancel) {
  segments_->Place(checkCancel);  // any the drawing left unplaced
  std::unique_ptr<SaveFile> recordFile;
  ViewerRecords records;
  if (!facts_.records.empty()) {
    recordFile = files_.CreateWorkFile();
    records = WriteViewerRecords(facts_.records, *recordFile, checkCancel);
  }
  canvas_->Flush();
  // The page's own font, where its text needs one (or it is asked for).
  std::vector<std::string> notes;
  std::string fontFace;
  EmbeddedFont* font = font_.font;
  std::unique_ptr<EmbeddedFont> foundFont;
  const std::vector<std::string> designText = DesignTextOf(facts_, canvas_->Groups());
  if (font == nullptr && font_.whereNeeded &&
      std::any_of(designText.begin(), designText.end(), HasNonAscii)) {
    try {
      foundFont = EmbeddedFont::Load("");
      font = foundFont.get();
    } catch (const LaytintError& error) {
      notes.push_back(PageWithoutFontMessage(error.what()));
    }
  }
  if (font != nullptr) fontFace = PageFontFace(*font, designText);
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
  out += fontFace;
  out += kViewerStyle;
  out += "</style>\n</head>\n<body>\n<script type=\"application/json\" id=\"laytint-plot\">\n";

  // The facts and the page's mapping (the inverse of MapPoint, for the cursor's position).
  JsonWriter json(out);
  json.BeginObject();
  json.Key("design");
  json.FileName(facts_.design);
  json.Key("date");
  json.String(facts_.date);
  json.Key("caption");
  json.String(facts_.caption);
  json.Key("scale");
  json.Number(facts_.scale);
  json.Key("mirror");
  json.Bool(facts_.mirror);
  json.Key("page");
  json.BeginObject();
  for (const auto& [field, value] :
       {std::pair{"width", page_.widthPt}, std::pair{"height", page_.heightPt},
        std::pair{"offsetX", page_.pageOffsetX}, std::pair{"offsetY", page_.pageOffsetY},
        std::pair{"mirrorOffset", page_.mirrorOffset},
        std::pair{"pointsPerMm", facts_.pointsPerMm}}) {
    json.Key(field);
    json.Number(value);
  }
  json.Key("sheet");
  json.String(page_.paperLabel);
  json.EndObject();
  json.Key("layers");
  json.BeginArray();
  for (const std::string& layer : facts_.layers) json.String(layer);
  json.EndArray();
  if (facts_.boardPt) {
    json.Key("board");
    json.BeginArray();
    for (const double side : {facts_.boardPt->left, facts_.boardPt->bottom, facts_.boardPt->right,
                              facts_.boardPt->top}) {
      json.Number(side);
    }
    json.EndArray();
  }
  if (facts_.diff) WriteDiffFacts(json, *facts_.diff);
  if (recordFile) WriteRecordFacts(json, records, recordFile->Size());
  // Names by net number, in UTF-8 for the reader: "" where the configuration names none.
  json.Key("nets");
  json.BeginArray();
  for (const std::string& name : facts_.netNames) {
    json.DesignText(name);
    flush(false);
  }
  json.EndArray();
  // The groups, each a stretch of the drawing's stream.
  json.LineBreak();
  json.Key("drawing");
  json.BeginObject();
  json.Key("bytes");
  json.Count(drawing_->Size());
  json.Key("packed");
  json.String("deflate");
  json.EndObject();
  json.LineBreak();
  json.Key("groups");
  json.BeginArray();
  for (const HtmlGroup& group : canvas_->Groups()) {
    // Every chosen layer has its line in the panel, drawn or not; the other groups when drawn.
    const bool chosenLayer =
        std::find(facts_.layers.begin(), facts_.layers.end(), group.name) != facts_.layers.end();
    if (group.begin == group.end && !chosenLayer) continue;
    json.LineBreak();
    json.BeginObject();
    json.Key("name");
    json.String(group.name);
    json.Key("begin");
    json.Count(group.begin);
    json.Key("end");
    json.Count(group.end);
    json.Key("texts");
    json.BeginArray();
    for (const std::string& text : group.texts) json.String(text);
    json.EndArray();
    json.EndObject();
    flush(false);
  }
  json.LineBreak();
  json.EndArray();
  json.EndObject();
  out += "\n</script>\n<script type=\"application/octet-stream\" id=\"laytint-drawing\">";
  AppendPackedDrawing(
      *drawing_, out, [&] { flush(false); }, checkCancel);
  // The viewer's parts share one function's scope, in the order they run.
  if (recordFile) {
    out += "</script>\n<script type=\"application/octet-stream\" id=\"laytint-records\">";
    AppendPackedDrawing(
        *recordFile, out, [&] { flush(false); }, checkCancel);
  }
  out += "</script>\n<script>\n\"use strict\";\n\n(function () {\n";
  for (const char* part : {kViewerEngineScript, kViewerServiceScript, kViewerLogicScript,
                           kViewerPageScript, kViewerDrawersScript, kViewerDrawingScript,
                           kViewerNetsScript, kViewerInputScript}) {
    out += part;
    out += '\n';
  }
  out += "})();\n</script>\n";
  if (facts_.diff) {
    out += "<script>\n";
    out += kDiffViewerScript;
    out += "</script>\n";
  }
  out += "</body>\n</html>\n";
  flush(true);
  files_.Commit(*output_, checkCancel);
  return notes;
}

}  // namespace laytint
