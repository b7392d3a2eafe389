#pragma once
// JSON as the program writes it, for the comparison's report and the viewer's page alike:
// objects, arrays, strings, numbers and truth values appended to a string, the commas and
// colons placed by the writer. What it writes is UTF-8 throughout whatever text it is given, so
// that every reader takes it: text of the program's own (UTF-8) keeps its characters, a
// malformed sequence in it becomes U+FFFD; text of a design (CP932) is decoded first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

// {"a":1,"b":[2,3]} (the viewer's page, read by its script) or {"a": 1, "b": [2, 3]} (a report
// that people read too).
enum class JsonSpacing { Compact, Spaced };

class JsonWriter {
 public:
  // Appends to `out`, which the caller may hand on (and clear) between any two calls.
  explicit JsonWriter(std::string& out, JsonSpacing spacing = JsonSpacing::Compact)
      : out_(out), spacing_(spacing) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // A member's name; its value follows.
  void Key(std::string_view utf8);

  void String(std::string_view utf8);
  // Text as a design holds it (a net name): CP932, decoded.
  void DesignText(std::string_view cp932);
  // A file name as the system gave it: UTF-8 when it is, else CP932 (see FileNameToUtf8).
  void FileName(std::string_view name);
  // FormatNumber's format: no exponent, no locale.
  void Number(double value);
  void Count(std::uint64_t value);
  void Bool(bool value);

  // A line break before whatever comes next (after its comma), or before the end of the
  // object or array: a page's long lists kept apart for a person reading its source.
  void LineBreak() { lineBreak_ = true; }

 private:
  // What goes before a value or a member: its comma, then a pending line break.
  void BeforeItem();
  void Open(char bracket);
  void Close(char bracket);
  void Quoted(std::string_view utf8);

  std::string& out_;
  JsonSpacing spacing_;
  std::vector<bool> hasItems_;  // for each open object or array
  bool afterKey_ = false;
  bool lineBreak_ = false;
};

// `text` as the characters of a JSON string (without the quotes), safe inside a <script>
// element: '"' and '\' escaped, control characters, '<', '>' and '&' as \u escapes, what is no
// UTF-8 as U+FFFD.
void AppendJsonText(std::string& out, std::string_view text);

}  // namespace laytint
