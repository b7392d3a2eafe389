#pragma once
// The documents the fuzz targets draw, checked as their readers take them: a PDF's frame, its
// streams (inflated with zlib where compressed) and contents, an embedded font's tables; an SVG
// page's XML (expat); the HTML viewer's facts (JSON as a browser parses it) and its packed
// drawing, unpacked and walked operation by operation as the viewer's script walks it. Every
// failed check is a Finding; the checks are fast enough to run on every input.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <expat.h>
#include <zlib.h>

#include "draw/save_files.h"
#include "util/base85.h"
#include "pdf_content_check.h"

namespace laytint_fuzz {

// The outputs of a save, each kept as it is committed (an SVG plot's pages one after another).
class MemoryOutputs final : public laytint::SaveFiles {
 public:
  std::unique_ptr<laytint::SaveFile> CreateWorkFile() override { return files_.CreateWorkFile(); }
  std::unique_ptr<laytint::SaveFile> CreateOutput() override { return files_.CreateOutput(); }
  void Commit(laytint::SaveFile& output, const std::function<void()>& beforeRename) override {
    files_.Commit(output, beforeRename);
    outputs.push_back(std::move(last_));
    last_.clear();
  }

  std::vector<std::string> outputs;

 private:
  std::string last_;
  laytint::MemorySaveFiles files_{last_};
};

// The zlib stream `compressed` inflated, or a finding: it must end exactly where its bytes do.
inline NOT_GUIDING std::string Inflated(std::string_view compressed, const char* what) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Finding("zlib could not start");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  std::string piece(1 << 16, '\0');
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&z, Z_NO_FLUSH);
    out.append(piece.data(), piece.size() - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) Finding(what);
  return out;
}

// Well-formed XML whose root is an <svg> element.
inline NOT_GUIDING void CheckSvg(const std::string& svg) {
  struct Root {
    int depth = 0;
    std::string name;
  } root;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &root);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char**) {
        auto& root = *static_cast<Root*>(data);
        if (root.depth++ == 0) root.name = name;
      },
      [](void* data, const XML_Char*) { --static_cast<Root*>(data)->depth; });
  const bool parsed =
      XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), XML_TRUE) == XML_STATUS_OK;
  const std::string error = parsed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
  const std::string at =
      parsed ? "" : " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  if (!parsed) Finding("an SVG page is no well-formed XML", error + at);
  if (root.name != "http://www.w3.org/2000/svg svg" && root.name != "svg") {
    Finding("an SVG page's root is no <svg>", root.name);
  }
}

// A JSON value, as far as the checks look into it.
struct Json {
  // An object's keys and its members' values, one for each; an array's items.
  std::vector<std::string> keys;
  std::vector<Json> values;
  bool object = false;
  bool array = false;
  bool string = false;
  // A string's text (each \u escape as '?'), a number's or a literal's as written.
  std::string text;

  const Json* Member(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
  // A whole number of at most 19 digits, as written.
  std::optional<std::uint64_t> Count() const {
    if (object || array || string || text.empty() || text.size() > 19) return std::nullopt;
    const std::optional<std::uint64_t> value = NumberAt(text, 0);
    if (!value || std::to_string(*value) != text) return std::nullopt;
    return value;
  }
};

// JSON as a browser's JSON.parse takes it (RFC 8259), or nothing.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  NOT_GUIDING std::optional<Json> Document() {
    Json value;
    if (!Value(value, 0)) return std::nullopt;
    Space();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  NOT_GUIDING void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  NOT_GUIDING bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  NOT_GUIDING bool Digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > from;
  }
  NOT_GUIDING bool String(std::string& out) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_) {
          if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            return false;
          }
        }
        out += '?';
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        out += e;
      } else {
        return false;
      }
    }
    return false;
  }
  NOT_GUIDING bool Value(Json& value, int depth) {
    if (depth > 64) return false;
    Space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.object = true;
      if (Take('}')) return true;
      do {
        if (!String(value.keys.emplace_back()) || !Take(':') ||
            !Value(value.values.emplace_back(), depth + 1)) {
          return false;
        }
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      value.array = true;
      if (Take(']')) return true;
      do {
        if (!Value(value.values.emplace_back(), depth + 1)) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      value.string = true;
      return String(value.text);
    }
    for (const std::string_view literal : {"true", "false", "null"}) {
      if (text_.substr(at_, literal.size()) == literal) {
        at_ += literal.size();
        value.text = literal;
        return true;
      }
    }
    const std::size_t from = at_;
    if (c == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    value.text = text_.substr(from, at_ - from);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Base64 of the standard alphabet, padded, no line breaks (what a data: URL and the viewer's
// atob take), decoded; nothing when it is not.
inline NOT_GUIDING std::optional<std::string> Base64Decoded(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  const auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (padding == 1 && text[i + 2] == '=') return std::nullopt;
    std::uint32_t bits = 0;
    for (int j = 0; j < 4; ++j) {
      const int value = j >= 4 - padding ? 0 : sextet(text[i + j]);
      if (value < 0) return std::nullopt;
      bits = bits << 6 | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>(bits >> 16);
    if (padding < 2) out += static_cast<char>(bits >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

// Base 85 as the viewer's page packs its streams (util/base85.h), decoded; nothing when it is
// not: a character of no digit, a group past four bytes, a last group of one digit.
inline NOT_GUIDING std::optional<std::string> Base85Decoded(std::string_view text) {
  if (text.size() % 5 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 5 * 4 + 3);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    const std::size_t digits = std::min<std::size_t>(5, text.size() - i);
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      std::size_t digit = laytint::kBase85Digits.size() - 1;  // what fills a last group up
      if (k < digits) {
        digit = laytint::kBase85Digits.find(text[i + k]);
        if (digit == std::string_view::npos) return std::nullopt;
      }
      value = value * 85 + digit;
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    for (std::size_t k = 0; k + 1 < digits && k < 4; ++k) {
      out += static_cast<char>(value >> (24 - 8 * k) & 0xFF);
    }
  }
  return out;
}

// A TrueType font file as a CIDFontType2 or an @font-face takes it: the sfnt header, every
// table inside the file, and the tables that draw glyphs present.
inline NOT_GUIDING void CheckTrueType(std::string_view font) {
  const auto u16 = [&font](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(font[at]) << 8 |
                                      static_cast<unsigned char>(font[at + 1]));
  };
  const auto u32 = [&u16](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (font.size() < 12 || (u32(0) != 0x00010000 && font.substr(0, 4) != "true")) {
    Finding("an embedded font is no TrueType file");
  }
  const std::size_t tables = u16(4);
  if (12 + 16 * tables > font.size()) Finding("an embedded font's table directory is cut off");
  int needed = 0;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string_view tag = font.substr(record, 4);
    const std::uint64_t offset = u32(record + 8);
    const std::uint64_t length = u32(record + 12);
    if (offset + length > font.size()) Finding("an embedded font's table lies beyond its end", tag);
    for (const std::string_view required : {"glyf", "loca", "head", "hhea", "hmtx", "maxp"}) {
      if (tag == required) ++needed;
    }
  }
  if (needed != 6) Finding("an embedded font lacks a table that draws its glyphs");
}

// What a PDF holds, as its checks found it.
struct PdfFacts {
  std::size_t pages = 0;
  std::size_t fontFiles = 0;
  // Where each object begins, by its number (the first, of object 0, unused): checked to hold
  // "N 0 obj".
  std::vector<std::size_t> offsets;
};

// A PDF of any number of pages: the cross-reference table points at every object and the
// trailer counts them; every stream's length (given or in an object of its own) ends it at
// endstream, a compressed one inflates whole (to /Length1, for a font file); every page's
// content is one readers take, and the page tree counts every page.
inline NOT_GUIDING PdfFacts CheckPdf(std::string_view pdf) {
  if (!pdf.starts_with("%PDF-1.")) Finding("no %PDF-1.x header");
  if (!pdf.ends_with("%%EOF\r\n")) Finding("no %%EOF at the end");
  const std::size_t startxrefAt = pdf.rfind("\r\nstartxref\r\n");
  if (startxrefAt == std::string_view::npos) Finding("no startxref");
  const auto xref = NumberAt(pdf, startxrefAt + 13);
  if (!xref || *xref >= pdf.size() || pdf.substr(*xref, 8) != "xref\r\n0 ") {
    Finding("startxref does not point at xref");
  }
  const auto entries = NumberAt(pdf, *xref + 8);
  constexpr std::string_view kFreeHead = "\r\n0000000000 65535 f\r\n";
  const std::size_t firstEntry = *xref + 8 + std::to_string(entries.value_or(0)).size();
  if (!entries || *entries < 2 || pdf.substr(firstEntry, kFreeHead.size()) != kFreeHead) {
    Finding("the xref has no entries");
  }
  const std::size_t objects = *entries - 1;
  // The trailer follows the entries, after a blank line in the document of one page.
  std::size_t trailerAt = firstEntry + kFreeHead.size() + 20 * objects;
  if (pdf.substr(trailerAt, 2) == "\r\n") trailerAt += 2;
  const std::size_t sizeAt = pdf.find("/Size " + std::to_string(*entries), trailerAt);
  if (pdf.substr(trailerAt, 9) != "trailer\r\n" || sizeAt >= startxrefAt ||
      std::string_view(" \r").find(pdf[sizeAt + 6 + std::to_string(*entries).size()]) ==
          std::string_view::npos) {
    Finding("the trailer does not follow the xref's entries or counts others");
  }
  std::vector<std::size_t> offsets(objects + 1, 0);
  for (std::size_t object = 1; object <= objects; ++object) {
    const std::size_t entry = firstEntry + kFreeHead.size() + 20 * (object - 1);
    const auto offset = NumberAt(pdf, entry);
    // "4 0 obj % base font": a comment may follow.
    const std::string marker = std::to_string(object) + " 0 obj";
    if (pdf.substr(entry + 10, 10) != " 00000 n\r\n" || !offset ||
        *offset + marker.size() >= *xref || pdf.substr(*offset, marker.size()) != marker ||
        (pdf[*offset + marker.size()] != '\r' && pdf[*offset + marker.size()] != ' ')) {
      Finding("xref entry does not point at its object", marker);
    }
    offsets[object] = *offset;
  }
  // Each object's bytes: to the next object, or to the xref.
  std::vector<std::size_t> starts(offsets.begin() + 1, offsets.end());
  starts.push_back(*xref);
  std::sort(starts.begin(), starts.end());
  const auto objectText = [&](std::size_t object) {
    const std::size_t from = offsets[object];
    const std::size_t to = *std::upper_bound(starts.begin(), starts.end(), from);
    return pdf.substr(from, to - from);
  };
  // A stream's data after its dictionary, or nothing when the object has none.
  const auto streamOf = [&](std::string_view text) -> std::optional<std::string_view> {
    const std::size_t streamAt = text.find("stream\r\n");
    if (streamAt == std::string_view::npos || streamAt > text.find("endobj")) return std::nullopt;
    return text.substr(streamAt + 8);
  };

  // What follows an object's endobj: nothing but blank lines and comments.
  const auto onlyComments = [](std::string_view rest) {
    while (!rest.empty()) {
      const std::size_t end = rest.find("\r\n");
      if (end == std::string_view::npos || (end > 0 && rest[0] != '%')) return false;
      rest.remove_prefix(end + 2);
    }
    return true;
  };

  PdfFacts facts;
  std::vector<std::optional<std::string>> streams(objects + 1);
  for (std::size_t object = 1; object <= objects; ++object) {
    const std::string_view text = objectText(object);
    const std::optional<std::string_view> data = streamOf(text);
    if (!data) {
      const std::size_t endobjAt = text.find("endobj\r\n");
      if (endobjAt == std::string_view::npos || !onlyComments(text.substr(endobjAt + 8))) {
        Finding("an object does not end at endobj");
      }
      continue;
    }
    const std::string_view head = text.substr(0, text.size() - data->size());
    const std::size_t lengthAt = head.find("/Length ");
    auto length = NumberAt(head, lengthAt + 8);
    if (lengthAt == std::string_view::npos || !length) Finding("a stream has no /Length");
    const std::string lengthRef = " 0 R";
    const std::size_t afterLength = lengthAt + 8 + std::to_string(*length).size();
    if (head.substr(afterLength, lengthRef.size()) == lengthRef) {
      if (*length == 0 || *length > objects) Finding("a stream's /Length names no object");
      const std::string_view lengthText = objectText(*length);
      const std::size_t valueAt = lengthText.find("\r\n") + 2;
      length = NumberAt(lengthText, valueAt);
      if (!length || !lengthText.substr(valueAt + std::to_string(*length).size())
                          .starts_with("\r\nendobj\r\n")) {
        Finding("a stream's length object holds no length");
      }
    }
    std::string_view tail = data->substr(std::min<std::size_t>(*length, data->size()));
    if (tail.starts_with("\r\n")) tail.remove_prefix(2);
    if (*length > data->size() || !tail.starts_with("endstream\r\nendobj\r\n") ||
        !onlyComments(tail.substr(19))) {
      Finding("a stream's length does not end it at endstream");
    }
    const std::string_view bytes = data->substr(0, *length);
    std::string decoded = head.find("/Filter /FlateDecode") != std::string_view::npos
                              ? Inflated(bytes, "a compressed stream does not inflate whole")
                              : std::string(bytes);
    if (const std::size_t at = head.find("/Length1 "); at != std::string_view::npos) {
      if (NumberAt(head, at + 9) != decoded.size()) Finding("a font file is not its /Length1");
      CheckTrueType(decoded);
      ++facts.fontFiles;
    }
    streams[object] = std::move(decoded);
  }

  std::size_t count = 0;
  for (std::size_t object = 1; object <= objects; ++object) {
    const std::string_view text = objectText(object);
    if (text.find("/Type /Pages\r\n") != std::string_view::npos) {
      const std::size_t at = text.find("/Count ");
      count = NumberAt(text, at + 7).value_or(0);
      continue;
    }
    if (text.find("/Type /Page\r\n") == std::string_view::npos) continue;
    ++facts.pages;
    const std::size_t contentsAt = text.find("/Contents ");
    const auto contents = NumberAt(text, contentsAt + 10);
    if (contentsAt == std::string_view::npos || !contents || *contents == 0 ||
        *contents > objects || !streams[*contents]) {
      Finding("a page's /Contents is no stream");
    }
    CheckContent(*streams[*contents]);
  }
  if (facts.pages == 0 || count != facts.pages) {
    Finding("the pages' /Count is not the number of pages");
  }
  facts.offsets = std::move(offsets);
  return facts;
}

// The viewer's drawing (see src/html/html_canvas.h): one group's operations, each whole, with
// the colour, the width and the net stated in the group before what draws in them, and a text
// for each Text operation.
inline NOT_GUIDING void CheckViewerGroup(std::string_view ops, std::size_t texts) {
  std::size_t at = 0;
  const auto varint = [&] {
    for (int shift = 0; shift < 70; shift += 7) {
      if (at >= ops.size()) Finding("a drawing operation is cut off");
      if ((static_cast<unsigned char>(ops[at++]) & 0x80) == 0) return;
    }
    Finding("a number of the drawing runs past 64 bits");
  };
  const auto bytes = [&](std::size_t n) {
    if (ops.size() - at < n) Finding("a drawing operation is cut off");
    at += n;
  };
  bool colour = false, width = false, net = false;
  std::size_t textOps = 0;
  while (at < ops.size()) {
    const unsigned op = static_cast<unsigned char>(ops[at++]);
    const bool draws = op >= 1 && op <= 5;
    if (draws && !net) Finding("the drawing draws before it states the net");
    if ((op == 1 || op == 2 || op == 3) && !colour) Finding("the drawing strokes before a colour");
    if ((op == 1 || op == 2) && !width) Finding("the drawing strokes before a width");
    switch (op) {
      case 0:  // colour
        bytes(3);
        colour = true;
        break;
      case 1:  // line
      case 3:  // rectangle
        for (int i = 0; i < 4; ++i) varint();
        break;
      case 2:  // circle
      case 5:  // text
        for (int i = 0; i < 3; ++i) varint();
        textOps += op == 5;
        break;
      case 4: {  // polygon
        std::size_t corners = 0;
        const std::size_t countAt = at;
        varint();
        for (std::size_t i = at; i-- > countAt;) {
          corners = corners << 7 | (static_cast<unsigned char>(ops[i]) & 0x7F);
        }
        bytes(3);
        if (corners > ops.size()) Finding("a polygon has more corners than the drawing bytes");
        for (std::size_t i = 0; i < 2 * corners; ++i) varint();
        break;
      }
      case 6:  // net
        varint();
        net = true;
        break;
      case 7:  // width
        varint();
        width = true;
        break;
      default:
        Finding("the drawing holds an unknown operation", std::to_string(op));
    }
  }
  if (textOps != texts) Finding("a group's texts are not one for each Text operation");
}

// The viewer's page: its facts are JSON to the end of their script; its drawing unpacks (base 85,
// then zlib) to the bytes the facts give, and each group the facts list is a stretch of it, in
// order, whose operations the viewer can walk. Returns the facts.
inline NOT_GUIDING Json CheckViewerPage(std::string_view html) {
  constexpr std::string_view kFactsStart =
      "<script type=\"application/json\" id=\"laytint-plot\">\n";
  const std::size_t start = html.find(kFactsStart);
  if (start == std::string_view::npos) Finding("the viewer's page has no facts");
  const std::size_t from = start + kFactsStart.size();
  const std::size_t end = html.find("</script", from);
  if (end == std::string_view::npos) Finding("the viewer's facts do not end");
  std::optional<Json> facts = JsonReader(html.substr(from, end - from)).Document();
  if (!facts || !facts->object)
    Finding("the viewer's facts are no JSON object", html.substr(from, end - from));

  constexpr std::string_view kDrawingStart =
      "<script type=\"application/octet-stream\" id=\"laytint-drawing\">";
  const std::size_t drawingAt = html.find(kDrawingStart, end);
  const std::size_t drawingEnd = html.find("</script>", drawingAt);
  if (drawingAt == std::string_view::npos || drawingEnd == std::string_view::npos) {
    Finding("the viewer's page has no drawing");
  }
  const std::size_t packedAt = drawingAt + kDrawingStart.size();
  const std::optional<std::string> packed =
      Base85Decoded(html.substr(packedAt, drawingEnd - packedAt));
  if (!packed) Finding("the viewer's drawing is no base 85");
  const std::string drawing = Inflated(*packed, "the viewer's drawing does not inflate whole");
  const Json* about = facts->Member("drawing");
  const Json* size = about != nullptr ? about->Member("bytes") : nullptr;
  if (size == nullptr || size->Count() != drawing.size()) {
    Finding("the viewer's drawing is not as long as its facts say");
  }
  const Json* groups = facts->Member("groups");
  if (groups == nullptr || !groups->array) Finding("the viewer's facts list no groups");
  std::uint64_t previousEnd = 0;
  for (const Json& group : groups->values) {
    const Json* begin = group.Member("begin");
    const Json* groupEnd = group.Member("end");
    const Json* texts = group.Member("texts");
    const std::optional<std::uint64_t> b = begin ? begin->Count() : std::nullopt;
    const std::optional<std::uint64_t> e = groupEnd ? groupEnd->Count() : std::nullopt;
    if (!b || !e || texts == nullptr || !texts->array || *b < previousEnd || *e < *b ||
        *e > drawing.size()) {
      Finding("a group of the viewer is no stretch of its drawing after the one before");
    }
    CheckViewerGroup(std::string_view(drawing).substr(*b, *e - *b), texts->values.size());
    previousEnd = *e;
  }
  return std::move(*facts);
}

}  // namespace laytint_fuzz
