#include "design/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "util/errors.h"

namespace laytint {
namespace {

// The reader's buffer size: a terminator may straddle its end.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::vector<std::string> ReadAll(const std::string& path) {
  LineReader reader(path);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  EXPECT_EQ(reader.BytesConsumed(), reader.FileSize());
  EXPECT_EQ(reader.LineNumber(), lines.size());
  return lines;
}

struct LineEndCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, EndsLinesAtCrLfLoneCrAndLoneLf) {
  testing::ScratchDir dir;
  EXPECT_EQ(ReadAll(dir.Write("design.ORV", GetParam().bytes)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndTest,
    ::testing::Values(LineEndCase{"CrLf", "#DATA\r\nLINE 1 \r\n", {"#DATA", "LINE 1 "}},
                      LineEndCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      LineEndCase{"LoneLf", "a\nb\n", {"a", "b"}},
                      LineEndCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      LineEndCase{"EmptyLines", "a\r\n\r\n\nb\r\r", {"a", "", "", "b", ""}},
                      LineEndCase{"LfThenCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      LineEndCase{"LastLineWithoutTerminator", "a\r\nlast", {"a", "last"}},
                      LineEndCase{"OnlyATerminator", "\r\n", {""}},
                      LineEndCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<LineEndCase>& param) {
      return std::string(param.param.name);
    });

struct BoundaryCase {
  const char* name;
  std::size_t firstLineBytes;
  std::string terminator;
};

class BufferBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

// A CR LF whose CR is the buffer's last byte is one terminator, not a CR and an empty line.
TEST_P(BufferBoundaryTest, TerminatorAcrossTheBufferEndIsOneTerminator) {
  const std::string first(GetParam().firstLineBytes, 'x');
  testing::ScratchDir dir;
  const std::string path =
      dir.Write("big.ORV", first + GetParam().terminator + "next" + GetParam().terminator + "end");
  const std::vector<std::string> lines = ReadAll(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], "end");
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferBoundaryTest,
                         ::testing::Values(BoundaryCase{"CrLfSplit", kBufferBytes - 1, "\r\n"},
                                           BoundaryCase{"CrLfAtEnd", kBufferBytes - 2, "\r\n"},
                                           BoundaryCase{"LoneCrAtEnd", kBufferBytes - 1, "\r"},
                                           BoundaryCase{"LfAfterEnd", kBufferBytes, "\n"},
                                           BoundaryCase{"LineLongerThanTheBuffer",
                                                        3 * kBufferBytes + 5, "\r\n"}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& param) {
                           return std::string(param.param.name);
                         });

// Lines of every length from 0 to 200 with the three terminators in turn, so that terminators
// (and the two bytes of a CR LF) fall on every position of the reader's 64-byte blocks.
TEST(LineReaderTest, EveryLineLengthAndTerminatorPosition) {
  const char* const terminators[] = {"\r\n", "\r", "\n"};
  std::vector<std::string> lines;
  std::string bytes;
  std::string previous;
  for (std::size_t length = 0; length <= 200; ++length) {
    for (std::size_t t = 0; t < 3; ++t) {
      std::string terminator = terminators[(length + t) % 3];
      // an empty line ended by LF right after a lone CR would make a CR LF
      if (length == 0 && previous == "\r" && terminator == "\n") terminator = "\r";
      std::string line(length, static_cast<char>('a' + (length + t) % 26));
      if (length > 2) line[length / 2] = ' ';
      bytes += line + terminator;
      lines.push_back(line);
      previous = terminator;
    }
  }
  bytes += "last";
  lines.push_back("last");
  testing::ScratchDir dir;
  EXPECT_EQ(ReadAll(dir.Write("lengths.ORV", bytes)), lines);
}

TEST(LineReaderTest, MissingFileErrorNamesThePathAndTheSystemError) {
  testing::ScratchDir dir;
  const std::string path = dir.Path() + "/missing.ORV";
  try {
    LineReader reader(path);
    FAIL() << "no error for " << path;
  } catch (const LaytintError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot open '" + path + "': No such file or directory");
  }
}

}  // namespace
}  // namespace laytint
