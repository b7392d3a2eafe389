#include "util/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "util/errors.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// One iconv handle for one conversion, closed by its destructor.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw TextConversionError(from, to, errno);
    }
  }
  ~IconvHandle() { iconv_close(handle_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Length of the character that starts at `p`, for skipping it when it cannot be converted:
// a UTF-8 sequence counts its lead byte and the continuation bytes that follow it; a CP932
// lead byte takes one trail byte.
std::size_t SkipLength(bool utf8, const unsigned char* p, std::size_t left) {
  std::size_t n = 1;
  if (utf8) {
    std::size_t expected = 1;
    if (*p >= 0xC2 && *p <= 0xDF) expected = 2;
    else if (*p >= 0xE0 && *p <= 0xEF) expected = 3;
    else if (*p >= 0xF0 && *p <= 0xF4) expected = 4;
    while (n < expected && n < left && (p[n] & 0xC0) == 0x80) ++n;
  } else if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) {
    n = 2;
  }
  return n < left ? n : left;
}

// `replacement` stands for a character that cannot be converted, in the target's encoding.
std::string Convert(std::string_view in, const char* to, const char* from, bool fromUtf8,
                    std::string_view replacement = "?") {
  IconvHandle cd(to, from);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buffer[4096];
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one character and go on.
      out += replacement;
      const std::size_t skip =
          SkipLength(fromUtf8, reinterpret_cast<const unsigned char*>(src), srcLeft);
      src += skip;
      srcLeft -= skip;
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", true); }

std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932", false); }

std::string DecodeCp932(std::string_view cp932) {
  return Convert(cp932, "UTF-8", "CP932", false, "\xEF\xBF\xBD");
}

std::string FileNameToUtf8(std::string_view name) {
  return IsUtf8(name) ? std::string(name) : DecodeCp932(name);
}

std::string Utf8ToUtf16Be(std::string_view utf8) {
  return Convert(utf8, "UTF-16BE", "UTF-8", true, std::string_view("\xFF\xFD", 2));
}

}  // namespace laytint
