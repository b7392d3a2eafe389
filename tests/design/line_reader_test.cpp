#include "design/line_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "util/errors.h"

namespace laytint {
namespace {

// The reader's buffer size (the longest line and its CR LF): a terminator may straddle its end.
constexpr std::size_t kBufferBytes = LineReader::kMaxLineBytes + 2;
// The line before the one at the buffer's end.
constexpr std::string_view kLineBefore = "ab\r\n";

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

void PrintTo(const LineEndCase& row, std::ostream* out) { *out << row.name; }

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

void PrintTo(const BoundaryCase& row, std::ostream* out) { *out << row.name; }

class BufferBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

// A CR LF whose CR is the buffer's last byte is one terminator, not a CR and an empty line.
TEST_P(BufferBoundaryTest, TerminatorAcrossTheBufferEndIsOneTerminator) {
  const std::string first(GetParam().firstLineBytes, 'x');
  testing::ScratchDir dir;
  const std::string path = dir.Write("big.ORV", std::string(kLineBefore) + first +
                                                    GetParam().terminator + "next" +
                                                    GetParam().terminator + "end");
  const std::vector<std::string> lines = ReadAll(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], first);
  EXPECT_EQ(lines[2], "next");
  EXPECT_EQ(lines[3], "end");
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferBoundaryTest,
                         ::testing::Values(BoundaryCase{"CrLfSplit", kBufferBytes - 5, "\r\n"},
                                           BoundaryCase{"CrLfAtEnd", kBufferBytes - 6, "\r\n"},
                                           BoundaryCase{"LoneCrAtEnd", kBufferBytes - 5, "\r"},
                                           BoundaryCase{"LfAfterEnd", kBufferBytes - 4, "\n"},
                                           BoundaryCase{"LongestLine", LineReader::kMaxLineBytes,
                                                        "\r\n"}),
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

// A line longer than kMaxLineBytes is an error naming the file and the line, whatever ends it
// (or nothing does), and the memory it takes stays that of the buffer.
TEST(LineReaderTest, LineLongerThanTheLimitIsAnErrorNamingFileAndLine) {
  testing::ScratchDir dir;
  for (const char* terminator : {"\r\n", "\n", "\r", ""}) {
    for (const std::size_t length : {LineReader::kMaxLineBytes, LineReader::kMaxLineBytes + 1,
                                     5 * LineReader::kMaxLineBytes}) {
      const std::string path = dir.Write(
          "long.ORV", "HEADER\r\n#DATA\r\n" + std::string(length, 'x') + terminator +
                          (*terminator == '\0' ? "" : "#RATS\r\n"));
      LineReader reader(path);
      std::string_view line;
      std::size_t lines = 0;
      try {
        while (reader.Next(line)) ++lines;
        EXPECT_EQ(length, LineReader::kMaxLineBytes) << terminator << length;
        EXPECT_EQ(lines, *terminator == '\0' ? 3u : 4u);
      } catch (const LaytintError& error) {
        EXPECT_GT(length, LineReader::kMaxLineBytes) << terminator;
        EXPECT_EQ(std::string(error.what()),
                  "'" + path + "' line 3: longer than 1048576 bytes; no design record is near that long");
        EXPECT_EQ(error.Line(), 3u);
      }
    }
  }
}

// A FIFO would block the open, a device (/dev/zero) would never end, a folder is no design.
TEST(LineReaderTest, OnlyRegularFilesAreRead) {
  testing::ScratchDir dir;
  const std::string fifo = dir.Path() + "/fifo.ORV";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    try {
      LineReader reader(path);
      FAIL() << path;
    } catch (const LaytintError& error) {
      EXPECT_EQ(std::string(error.what()), "cannot open '" + path + "': not a regular file");
    }
  }
  EXPECT_THROW(LineReader reader(dir.Path()), LaytintError);
}

// A design that is cut short, or grows, while it is read is no drawing of any one version.
TEST(LineReaderTest, FileThatChangesSizeWhileReadIsAnError) {
  testing::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "LINE 1 0 0 0 80000000 100 0 1 2 3 4\r\n";
  for (const bool grow : {false, true}) {
    const std::string path = dir.Write("changing.ORV", bytes);
    LineReader reader(path);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    if (grow) {
      dir.Write("more", "x");
      std::filesystem::resize_file(path, bytes.size() + 100);
    } else {
      std::filesystem::resize_file(path, bytes.size() / 2);
    }
    try {
      while (reader.Next(line)) {
      }
      FAIL() << "the change went unnoticed";
    } catch (const LaytintError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + path + "' changed while it was read (its size was " +
                                               std::to_string(bytes.size()) + " bytes); nothing written");
    }
  }
}

// The same lines from memory as from the file, ranges included.
TEST(LineReaderTest, BytesInMemoryReadAsTheFile) {
  testing::ScratchDir dir;
  const std::string bytes = "a\r\nbb\rccc\n\r\nlast";
  const std::string path = dir.Write("m.ORV", bytes);
  const auto memory = std::make_shared<const std::string>(bytes);
  for (std::uint64_t begin = 0; begin <= bytes.size(); ++begin) {
    LineReader file(path, begin);
    LineReader held(DesignSource::InMemory("m", memory), begin);
    std::string_view a;
    std::string_view b;
    bool more = true;
    while (more) {
      more = file.Next(a);
      ASSERT_EQ(held.Next(b), more) << begin;
      if (more) {
        EXPECT_EQ(a, b) << begin;
      }
    }
  }
}

}  // namespace
}  // namespace laytint
