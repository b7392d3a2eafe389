#include "util/json_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace laytint {
namespace {

// One document written through the writer, and the bytes it must give.
struct JsonCase {
  const char* name;
  std::function<void(JsonWriter&)> write;
  JsonSpacing spacing;
  std::string expected;
  bool matches = true;  // false: a row that must differ, to show the comparison can fail
};

void PrintTo(const JsonCase& json, std::ostream* out) { *out << json.name; }

class JsonWriting : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonWriting, GivesItsBytes) {
  std::string out = "prefix ";
  JsonWriter json(out, GetParam().spacing);
  GetParam().write(json);
  if (GetParam().matches) {
    EXPECT_EQ(out, "prefix " + GetParam().expected);
  } else {
    EXPECT_NE(out, "prefix " + GetParam().expected);
  }
}

void Nested(JsonWriter& json) {
  json.BeginObject();
  json.Key("name");
  json.String("TOP1");
  json.Key("counts");
  json.BeginArray();
  json.Count(0);
  json.Count(18446744073709551615u);
  json.Number(-2.5);
  json.Number(1e-7);
  json.EndArray();
  json.Key("empty");
  json.BeginObject();
  json.EndObject();
  json.Key("none");
  json.BeginArray();
  json.EndArray();
  json.Key("ok");
  json.Bool(false);
  json.EndObject();
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonWriting,
    ::testing::Values(
        JsonCase{"Compact", Nested, JsonSpacing::Compact,
                 R"({"name":"TOP1","counts":[0,18446744073709551615,-2.5,0.0000001],)"
                 R"("empty":{},"none":[],"ok":false})"},
        JsonCase{"Spaced", Nested, JsonSpacing::Spaced,
                 R"({"name": "TOP1", "counts": [0, 18446744073709551615, -2.5, 0.0000001], )"
                 R"("empty": {}, "none": [], "ok": false})"},
        // What a page's script element holds: quotes, backslashes and control characters
        // escaped, and nothing that could end the element or start markup.
        JsonCase{"EscapedForAScriptElement",
                 [](JsonWriter& json) { json.String("a\"b\\c\n</script>&\x01"); },
                 JsonSpacing::Compact, R"("a\"b\\c\u000a\u003c/script\u003e\u0026\u0001")"},
        JsonCase{"MalformedUtf8BecomesReplacementCharacters",
                 [](JsonWriter& json) {
                   json.String(
                       "x\xFF"
                       "y\xE3\x81");
                 },
                 JsonSpacing::Compact, "\"x\xEF\xBF\xBDy\xEF\xBF\xBD\""},
        // A net name of the design: 電源 in CP932; 0xA0 decodes to nothing.
        JsonCase{"DesignTextDecodedFromCp932",
                 [](JsonWriter& json) {
                   json.BeginArray();
                   json.DesignText("\x93\x64\x8C\xB9_1");
                   json.DesignText("GND");
                   json.DesignText(
                       "a\xA0"
                       "b");
                   json.EndArray();
                 },
                 JsonSpacing::Compact,
                 "[\"\xE9\x9B\xBB\xE6\xBA\x90_1\",\"GND\",\"a\xEF\xBF\xBD"
                 "b\"]"},
        // A file name that is UTF-8 stays as it is; one that is not is read as CP932.
        JsonCase{"FileNamesInEitherEncoding",
                 [](JsonWriter& json) {
                   json.BeginArray();
                   json.FileName("\xE5\x9F\xBA\xE6\x9D\xBF.ORV");  // 基板.ORV in UTF-8
                   json.FileName("\x8A\xEE\x94\xC2.ORV");          // 基板.ORV in CP932
                   json.EndArray();
                 },
                 JsonSpacing::Spaced,
                 "[\"\xE5\x9F\xBA\xE6\x9D\xBF.ORV\", \"\xE5\x9F\xBA\xE6\x9D\xBF.ORV\"]"},
        // Line breaks go after the comma and before a closing bracket.
        JsonCase{"LineBreaksBetweenItems",
                 [](JsonWriter& json) {
                   json.BeginObject();
                   json.Key("a");
                   json.BeginArray();
                   json.LineBreak();
                   json.Count(1);
                   json.LineBreak();
                   json.Count(2);
                   json.LineBreak();
                   json.EndArray();
                   json.LineBreak();
                   json.Key("b");
                   json.Bool(true);
                   json.EndObject();
                 },
                 JsonSpacing::Compact, "{\"a\":[\n1,\n2\n],\n\"b\":true}"},
        // Mismatch row: the compact document told it is spaced.
        JsonCase{"SpacingMatters", Nested, JsonSpacing::Compact,
                 R"({"name": "TOP1", "counts": [0, 18446744073709551615, -2.5, 0.0000001], )"
                 R"("empty": {}, "none": [], "ok": false})",
                 false}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace laytint
