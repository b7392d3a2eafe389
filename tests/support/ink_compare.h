#pragma once
// Reading the pictures that pdftoppm (PPM) and rsvg-convert (PNG) write, and comparing where two
// renders of one page put their ink, with a small tolerance for position: the renderers
// anti-alias differently, so their pixels never agree one by one, but a line lies in one place.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace laytint::testing {

// An 8-bit RGB picture, row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  const std::uint8_t* At(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

namespace ink_detail {

inline std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

inline std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

}  // namespace ink_detail

// Decodes a PNG of 8-bit grey, grey+alpha, RGB or RGBA samples, not interlaced: what
// rsvg-convert writes. Alpha is laid over white. Throws std::runtime_error on anything else.
inline RgbImage DecodePng(const std::string& png) {
  using ink_detail::BigEndian32;
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  if (png.compare(0, kSignature.size(), kSignature) != 0) {
    throw std::runtime_error("not a PNG file");
  }
  RgbImage image;
  int channels = 0;
  std::string compressed;
  bool ended = false;
  for (std::size_t at = kSignature.size(); at + 12 <= png.size() && !ended;) {
    const std::uint32_t length = BigEndian32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) throw std::runtime_error("PNG chunk cut short");
    const std::string data = png.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = static_cast<int>(BigEndian32(data, 0));
      image.height = static_cast<int>(BigEndian32(data, 4));
      const int depth = static_cast<std::uint8_t>(data[8]);
      const int colourType = static_cast<std::uint8_t>(data[9]);
      const int interlace = static_cast<std::uint8_t>(data[12]);
      channels = colourType == 0   ? 1
                 : colourType == 2 ? 3
                 : colourType == 4 ? 2
                 : colourType == 6 ? 4
                                   : 0;
      if (depth != 8 || channels == 0 || interlace != 0) {
        throw std::runtime_error("PNG of depth " + std::to_string(depth) + ", colour type " +
                                 std::to_string(colourType) + ", interlace " +
                                 std::to_string(interlace) + " is not read here");
      }
    } else if (type == "IDAT") {
      compressed += data;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (channels == 0 || !ended) throw std::runtime_error("PNG without IHDR or IEND");

  const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    throw std::runtime_error("PNG image data does not inflate to its rows");
  }

  // Undo each row's filter in place; the bytes before the row and above the first are 0.
  std::vector<std::uint8_t> previous(stride, 0);
  std::vector<std::uint8_t> samples(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &samples[y * stride];
    for (std::size_t i = 0; i < stride; ++i) {
      const int left = i >= static_cast<std::size_t>(channels) ? out[i - channels] : 0;
      const int up = previous[i];
      const int upLeft = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          predicted = (left + up) / 2;
          break;
        case 4:
          predicted = ink_detail::Paeth(left, up, upLeft);
          break;
        default:
          throw std::runtime_error("PNG row filter " + std::to_string(filter));
      }
      out[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
    std::copy(out, out + stride, previous.begin());
  }

  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t p = 0; p < static_cast<std::size_t>(image.width) * image.height; ++p) {
    const std::uint8_t* s = &samples[p * channels];
    const bool grey = channels <= 2;
    const int alpha = channels == 2 ? s[1] : channels == 4 ? s[3] : 255;
    for (int c = 0; c < 3; ++c) {
      const int value = grey ? s[0] : s[c];
      image.rgb[p * 3 + c] =
          static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return image;
}

// Decodes a binary PPM (P6) of 8-bit samples, as pdftoppm writes it. Throws std::runtime_error
// on anything else.
inline RgbImage DecodePpm(const std::string& ppm) {
  // The header: "P6", width, height and the largest sample value, apart by white space (and
  // comments from '#' to the line's end); one white space character ends it.
  std::size_t at = 0;
  const auto nextField = [&]() {
    while (at < ppm.size()) {
      if (ppm[at] == '#') {
        while (at < ppm.size() && ppm[at] != '\n') ++at;
      } else if (ppm[at] == ' ' || ppm[at] == '\t' || ppm[at] == '\n' || ppm[at] == '\r') {
        ++at;
      } else {
        break;
      }
    }
    const std::size_t start = at;
    while (at < ppm.size() && ppm[at] > ' ') ++at;
    return ppm.substr(start, at - start);
  };
  if (nextField() != "P6") throw std::runtime_error("not a binary PPM file");
  RgbImage image;
  try {
    image.width = std::stoi(nextField());
    image.height = std::stoi(nextField());
    if (nextField() != "255") throw std::runtime_error("PPM samples are not 8-bit");
  } catch (const std::logic_error&) {
    throw std::runtime_error("PPM header is not numbers");
  }
  ++at;
  const std::size_t size = static_cast<std::size_t>(image.width) * image.height * 3;
  if (image.width <= 0 || image.height <= 0 || at > ppm.size() || ppm.size() - at < size) {
    throw std::runtime_error("PPM picture cut short");
  }
  image.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(at),
                   ppm.begin() + static_cast<std::ptrdiff_t>(at + size));
  return image;
}

// How much of each render's ink the other lacks.
struct InkMismatch {
  double firstMissingInSecond = 0;  // share of the first image's inked samples unmatched
  double secondMissingInFirst = 0;
  long long firstInk = 0;  // samples of each image below the ink level
  long long secondInk = 0;

  double Worse() const { return std::max(firstMissingInSecond, secondMissingInFirst); }
};

// Sample levels (0 black .. 255 white) of a comparison: a sample below `ink` must have a sample
// below `match` near it in the other image. `match` above `ink` lets a line that lies near a
// level be found although the two renderers shade it a little differently.
struct InkLevels {
  int ink;
  int match;
};

// Dark samples must be at least ink in the other image: lines are as wide in both, where they
// are wide enough to be dark.
inline constexpr InkLevels kDarkFindsInk{100, 200};
// Ink must be at least a visible mark in the other image: a line far thinner than a pixel is
// dark in one renderer and a light grey in the other.
inline constexpr InkLevels kInkFindsMark{200, 250};

// Compares per sample, one colour channel of one pixel: a black pixel is inked in all three
// channels, a red one only in green and blue, so that a red line drawn black in the other image
// leaves the other's red channel inked where this one's is not. An inked sample is matched when
// the other image's same channel is below the match level within `reach` pixels across and down.
// Images of different sizes match nothing.
inline InkMismatch CompareInk(const RgbImage& first, const RgbImage& second, int reach,
                              InkLevels levels) {
  InkMismatch result;
  if (first.width != second.width || first.height != second.height) {
    result.firstMissingInSecond = result.secondMissingInFirst = 1;
    return result;
  }
  const int w = first.width;
  const int h = first.height;
  // What matches in channel `c` of `image`, spread by `reach` pixels in each direction (a square).
  const auto spread = [&](const RgbImage& image, int c) {
    std::vector<std::uint8_t> across(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (image.At(x, y)[c] >= levels.match) continue;
        for (int dx = std::max(0, x - reach); dx <= std::min(w - 1, x + reach); ++dx) {
          across[static_cast<std::size_t>(y) * w + dx] = 1;
        }
      }
    }
    std::vector<std::uint8_t> square(across.size(), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!across[static_cast<std::size_t>(y) * w + x]) continue;
        for (int dy = std::max(0, y - reach); dy <= std::min(h - 1, y + reach); ++dy) {
          square[static_cast<std::size_t>(dy) * w + x] = 1;
        }
      }
    }
    return square;
  };
  long long firstMissing = 0;
  long long secondMissing = 0;
  for (int c = 0; c < 3; ++c) {
    const std::vector<std::uint8_t> nearFirst = spread(first, c);
    const std::vector<std::uint8_t> nearSecond = spread(second, c);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::size_t p = static_cast<std::size_t>(y) * w + x;
        if (first.At(x, y)[c] < levels.ink) {
          ++result.firstInk;
          if (!nearSecond[p]) ++firstMissing;
        }
        if (second.At(x, y)[c] < levels.ink) {
          ++result.secondInk;
          if (!nearFirst[p]) ++secondMissing;
        }
      }
    }
  }
  const auto share = [](long long missing, long long ink) {
    return ink == 0 ? 0.0 : static_cast<double>(missing) / static_cast<double>(ink);
  };
  result.firstMissingInSecond = share(firstMissing, result.firstInk);
  result.secondMissingInFirst = share(secondMissing, result.secondInk);
  return result;
}

}  // namespace laytint::testing
