#include "util/byte_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "util/number_text.h"

namespace laytint {
namespace {

// ---- bytes of a block -------------------------------------------------------------------------

// Bytes that the block kernels must tell apart: the ones they look for, the same with the top
// bit set (0xa0, 0x8d, 0x8a), neighbours, NUL, and lead and trail bytes of CP932 characters.
const std::string kBlockAlphabet = {' ',    '\r',   '\n',   '\xa0', '\x8d', '\x8a', '\x21',
                                    '\x1f', '\x0c', '\x0b', '\x0e', '\0',   '\xff', '\x80',
                                    '\x82', '\x9f', '\x40', 'A',    '0',    '-'};

std::uint64_t ReferenceBits(const char* bytes, std::size_t count, std::string_view wanted) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (wanted.find(bytes[i]) != std::string_view::npos) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

// The bytes of a word, 0x80 where the byte is a space.
std::uint64_t ReferenceSpaceBytes(std::uint64_t word) {
  std::uint64_t flags = 0;
  for (int i = 0; i < 8; ++i) {
    if (((word >> (8 * i)) & 0xff) == 0x20) flags |= std::uint64_t{0x80} << (8 * i);
  }
  return flags;
}

// Every block kernel over one buffer, starting at `offset` (any alignment).
void ExpectBlockKernelsMatch(const std::string& buffer, std::size_t offset) {
  const char* const bytes = buffer.data() + offset;
  const std::string shown = "at offset " + std::to_string(offset);
  ASSERT_LE(offset + kScanBlockBytes, buffer.size());
  EXPECT_EQ(SpaceBits64(bytes), ReferenceBits(bytes, kScanBlockBytes, " ")) << shown;
  EXPECT_EQ(LineEndBits64(bytes), ReferenceBits(bytes, kScanBlockBytes, std::string_view("\r\n")))
      << shown;
  EXPECT_EQ(SpaceBits16(bytes), ReferenceBits(bytes, 16, " ")) << shown;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  EXPECT_EQ(SpaceBytes(word), ReferenceSpaceBytes(word)) << shown;
  EXPECT_EQ(CountMarkedBytes(SpaceBytes(word)),
            static_cast<unsigned>(std::popcount(ReferenceSpaceBytes(word))))
      << shown;
}

// One byte looked for, or one byte not looked for, at each position of a block, over every
// background and foreground byte of the alphabet.
TEST(ByteScanBlocks, OneOddByteAtEveryPosition) {
  for (char background : kBlockAlphabet) {
    for (char odd : kBlockAlphabet) {
      for (std::size_t at = 0; at < kScanBlockBytes; ++at) {
        std::string buffer(kScanBlockBytes + 16, background);
        buffer[at] = odd;
        ExpectBlockKernelsMatch(buffer, 0);
        if (at >= 8) {
          ExpectBlockKernelsMatch(buffer, 8);  // the same byte in another lane of the word
        }
      }
    }
  }
}

// Random blocks, dense or sparse in what is looked for, at random alignments.
TEST(ByteScanBlocks, RandomBlocksMatchTheByteByByteReference) {
  std::mt19937_64 random(20250611);
  for (int round = 0; round < 4000; ++round) {
    // One byte in `density` is one looked for.
    const unsigned density = 1 + static_cast<unsigned>(random() % 8);
    std::string buffer(kScanBlockBytes + 32, '\0');
    for (char& c : buffer) {
      c = random() % density == 0 ? " \r\n"[random() % 3]
                                  : kBlockAlphabet[random() % kBlockAlphabet.size()];
    }
    ExpectBlockKernelsMatch(buffer, static_cast<std::size_t>(random() % 32));
  }
}

// A text with CR LF pairs cut by the block boundary at every place, read block after block from
// every start: the two bits of a pair end one block and begin the next.
TEST(ByteScanBlocks, LineEndsAcrossBlocksCountOnceEach) {
  for (std::size_t pair = 0; pair + 1 < 3 * kScanBlockBytes; ++pair) {
    std::string text(3 * kScanBlockBytes, 'x');
    text[pair] = '\r';
    text[pair + 1] = '\n';
    text[(pair * 7 + 3) % text.size()] = '\n';  // a lone LF elsewhere (or over the LF)
    for (std::size_t start = 0; start < kScanBlockBytes; ++start) {
      std::vector<std::size_t> found;
      for (std::size_t block = start; block + kScanBlockBytes <= text.size();
           block += kScanBlockBytes) {
        for (std::uint64_t bits = LineEndBits64(text.data() + block); bits != 0; bits &= bits - 1) {
          found.push_back(block + static_cast<std::size_t>(std::countr_zero(bits)));
        }
      }
      const std::size_t blocksEnd =
          start + (text.size() - start) / kScanBlockBytes * kScanBlockBytes;
      std::vector<std::size_t> expected;
      for (std::size_t i = start; i < blocksEnd; ++i) {
        if (text[i] == '\r' || text[i] == '\n') expected.push_back(i);
      }
      EXPECT_EQ(found, expected) << "pair at " << pair << ", blocks from " << start;
    }
  }
}

// ---- plain whole numbers ----------------------------------------------------------------------

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// What ReadPlainInteger takes: the whole field is a "-" or none, then 1 to 18 ASCII digits.
bool ReferencePlain(std::string_view field) {
  std::size_t i = 0;
  if (!field.empty() && field[0] == '-') i = 1;
  const std::size_t digits = field.size() - i;
  if (digits < 1 || digits > 18) return false;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

// Both readers of plain integers against the general reading: the same fields taken, the same
// bits. ReadPlainIntegerBefore is handed the field at the end of `before` + field (`before` of
// eight bytes or more), so that the eight bytes before the field's end are readable whatever
// its length.
void ExpectPlainIntegerReads(std::string_view field, std::string_view before) {
  const double general = ReadDecimalGeneral(field);
  double value = 12345.5;
  const bool taken = ReadPlainInteger(field, value);
  EXPECT_EQ(taken, ReferencePlain(field)) << "'" << field << "'";
  if (taken) {
    EXPECT_EQ(Bits(value), Bits(general)) << "'" << field << "'";
  } else {
    EXPECT_EQ(value, 12345.5) << "'" << field << "' left untouched";
  }

  std::string line(before);
  line += field;
  double inWord = 12345.5;
  const bool takenInWord = ReadPlainIntegerBefore(line.data() + line.size(), field.size(), inWord);
  EXPECT_EQ(takenInWord, taken) << "'" << field << "' after '" << before << "'";
  if (takenInWord) {
    EXPECT_EQ(Bits(inWord), Bits(general)) << "'" << field << "' after '" << before << "'";
  } else {
    EXPECT_EQ(inWord, 12345.5) << "'" << field << "' after '" << before << "' left untouched";
  }

  EXPECT_EQ(Bits(ReadDecimal(field)), Bits(general)) << "'" << field << "'";
}

// The limits of the shortcuts: the one-word reading up to eight digits, the digit loop up to
// eighteen, signs, zeros, and fields that only begin like integers. Each field is read after
// bytes that would pass for digits, or for a sign, if the word reading let them in.
TEST(ReadPlainInteger, EdgeFieldsReadLikeTheGeneralReading) {
  const char* const fields[] = {"",
                                "+",
                                "-",
                                "0",
                                "-0",
                                "+0",
                                "00000000",
                                "-00000000",
                                "000000000",
                                "7",
                                "-7",
                                "+7",
                                "12345678",
                                "-12345678",
                                "+99999999",
                                "123456789",
                                "-100000000",
                                "99999999999999999",
                                "999999999999999999",
                                "-999999999999999999",
                                "+999999999999999999",
                                "000000000000000001",
                                "1000000000000000000",
                                "0000000000000000001",
                                "9223372036854775807",
                                "18446744073709551616",
                                "9007199254740993",
                                "-9007199254740993",
                                "123456789012345678",
                                "--1",
                                "+-1",
                                "-+1",
                                "1-",
                                "1+",
                                " 1",
                                "1 ",
                                "1.",
                                ".1",
                                "1.0",
                                "1e3",
                                "1E",
                                "0x1f",
                                "12/4",
                                "12:4",
                                "\xb1\xb2",
                                "1\xb0"};
  for (const char* field : fields) {
    for (std::string_view before : {"LINE 1 0 ", "99999999", "--------", "++++++++"}) {
      ExpectPlainIntegerReads(field, before);
    }
  }
}

// Digit runs of every length from none to past the limit, with and without a sign and leading
// zeros, some with one byte swapped for one that is no digit or is a digit's neighbour.
TEST(ReadPlainInteger, RandomFieldsReadLikeTheGeneralReading) {
  std::mt19937_64 random(7);
  const std::string odd = std::string("+-.eE x/:") + '\0' + "\xb0\xb9\x80\xff";
  const std::string before = "00000000000000000000";
  for (int round = 0; round < 60000; ++round) {
    const char* const signs[] = {"", "", "-", "+"};
    std::string field = signs[random() % 4];
    const std::size_t length = static_cast<std::size_t>(random() % 22);
    const std::size_t zeros = random() % 3 == 0 ? static_cast<std::size_t>(random() % 6) : 0;
    for (std::size_t d = 0; d < length; ++d) {
      field += d < zeros ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (random() % 6 == 0 && !field.empty()) {
      field[random() % field.size()] = odd[random() % odd.size()];
    }
    ExpectPlainIntegerReads(field, std::string_view(before).substr(0, random() % 9 + 8));
  }
}

}  // namespace
}  // namespace laytint
