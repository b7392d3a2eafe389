/*
 * Writes JSON text into a string, one token at a time. JsonWriter keeps a stack of the open arrays
 * and objects, each marked by whether it holds an item yet, so that BeforeItem can put commas
 * between items. A key sets afterKey_, so its value follows it with no comma. Every Begin call
 * must be matched by its End call. Strings pass through AppendJsonText.
 */
#include "util/json_writer.h"

#include <charconv>
#include <iterator>

#include "util/cp932.h"
#include "util/number_text.h"
#include "util/utf8_text.h"

namespace laytint {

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
      // '<' and the others escaped: "</script>" in a name cannot end the page's data.
      out += "\\u00";
      out += kHex[(sequence.code >> 4) & 0xF];
      out += kHex[sequence.code & 0xF];
    } else {
      out += bytes;
    }
  }
}

void JsonWriter::BeforeItem() {
  // The value after a key takes no comma. At top level the stack is empty, so no comma is written
  // there either. When lineBreak_ is set, the comma gets no space after it and the newline follows
  // it.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) out_ += spacing_ == JsonSpacing::Spaced && !lineBreak_ ? ", " : ",";
    hasItems_.back() = true;
  }
  if (lineBreak_) out_ += '\n';
  lineBreak_ = false;
}

void JsonWriter::Open(char bracket) {
  BeforeItem();
  out_ += bracket;
  // Pushed after BeforeItem, so the bracket counts as an item of the enclosing container and the
  // new level starts with no items.
  hasItems_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  if (lineBreak_) out_ += '\n';
  lineBreak_ = false;
  hasItems_.pop_back();
  out_ += bracket;
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Quoted(std::string_view utf8) {
  out_ += '"';
  AppendJsonText(out_, utf8);
  out_ += '"';
}

void JsonWriter::Key(std::string_view utf8) {
  BeforeItem();
  Quoted(utf8);
  out_ += spacing_ == JsonSpacing::Spaced ? ": " : ":";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view utf8) {
  BeforeItem();
  Quoted(utf8);
}

void JsonWriter::DesignText(std::string_view cp932) {
  BeforeItem();
  // CP932's bytes below 0x80 are ASCII's: most names need no conversion (a design may name
  // tens of thousands of nets).
  bool ascii = true;
  for (const char c : cp932) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    Quoted(cp932);
  } else {
    Quoted(DecodeCp932(cp932));
  }
}

void JsonWriter::FileName(std::string_view name) {
  BeforeItem();
  Quoted(FileNameToUtf8(name));
}

void JsonWriter::Number(double value) {
  BeforeItem();
  AppendNumber(out_, value);
}

void JsonWriter::Count(std::uint64_t value) {
  BeforeItem();
  // 24 bytes hold any uint64_t, whose largest value has 20 digits, so to_chars always has room.
  char text[24];
  const auto result = std::to_chars(std::begin(text), std::end(text), value);
  out_.append(text, result.ptr);
}

void JsonWriter::Bool(bool value) {
  BeforeItem();
  out_ += value ? "true" : "false";
}

}  // namespace laytint
