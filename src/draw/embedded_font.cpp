#include "draw/embedded_font.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

#include "util/errors.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// A font file larger than this is refused by its size, before a byte of it is read: the
// largest CJK collections (Noto Serif CJK, 27 MB) are under half of it, and a font of TrueType
// outlines holds at most 65535 glyphs.
constexpr std::uint64_t kMaxFontBytes = std::uint64_t{64} << 20;
constexpr double kUnitsOfEm = 1000;  // PDF font dictionaries give widths and metrics in these
// The tables a subset leaves out: text is set one glyph after another, left to right, without
// layout features (dropping GSUB also keeps its substitutes' glyphs out of the subset).
constexpr hb_tag_t kDroppedTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                       HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                       HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
                                       HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'),
                                       HB_TAG('V', 'O', 'R', 'G'), HB_TAG('D', 'S', 'I', 'G')};
constexpr int kTagLetters = 6;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The C0 and C1 controls and DEL: characters no font draws.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

template <typename T, auto Destroy>
struct Releaser {
  void operator()(T* object) const { Destroy(object); }
};
template <typename T, auto Destroy>
using Held = std::unique_ptr<T, Releaser<T, Destroy>>;

using HeldBlob = Held<hb_blob_t, hb_blob_destroy>;
using HeldFace = Held<hb_face_t, hb_face_destroy>;
using HeldFont = Held<hb_font_t, hb_font_destroy>;
using HeldSubsetInput = Held<hb_subset_input_t, hb_subset_input_destroy>;
using HeldSubsetPlan = Held<hb_subset_plan_t, hb_subset_plan_destroy>;
using HeldConfig = Held<FcConfig, FcConfigDestroy>;
using HeldPattern = Held<FcPattern, FcPatternDestroy>;
using HeldFontSet = Held<FcFontSet, FcFontSetDestroy>;

class HeldDescriptor {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  ~HeldDescriptor() { ::close(fd_); }
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The whole file. Only a regular file is read (a FIFO would block, a device never end).
std::string ReadFontFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw CannotOpenFontError(path, errno);
  const HeldDescriptor file(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw CannotOpenFontError(path, errno);
  if (!S_ISREG(status.st_mode)) throw FontNotUsableError(path, "not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > kMaxFontBytes) {
    throw FontNotUsableError(path, "larger than 64 MiB; no font is near that");
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CannotReadError(path, errno);
    if (n == 0) break;  // shorter now than when asked: what is there is the font
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

int InUnitsOfEm(double fontUnits, unsigned unitsPerEm) {
  return static_cast<int>(std::lround(fontUnits * kUnitsOfEm / unitsPerEm));
}

// Six capitals made from the glyph ids (FNV-1a), the same for the same glyphs.
std::string SubsetTag(const std::map<std::uint16_t, char32_t>& glyphs) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](unsigned byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (const auto& [id, character] : glyphs) {
    mix(id >> 8);
    mix(id & 0xFF);
  }
  std::string tag;
  for (int i = 0; i < kTagLetters; ++i) {
    tag += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

}  // namespace

struct EmbeddedFont::Face {
  std::string bytes;  // the font file, which the blob reads in place
  HeldBlob blob;
  HeldFace face;
  HeldFont font;  // at the scale of the font's own units
  unsigned unitsPerEm = 0;
};

EmbeddedFont::EmbeddedFont(std::string path, std::string bytes, unsigned faceIndex)
    : path_(std::move(path)), face_(std::make_unique<Face>()) {
  Face& f = *face_;
  f.bytes = std::move(bytes);
  f.blob.reset(hb_blob_create_or_fail(f.bytes.data(), static_cast<unsigned>(f.bytes.size()),
                                      HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  if (!f.blob) throw FontNotUsableError(path_, "HarfBuzz cannot read it");
  f.face.reset(hb_face_create(f.blob.get(), faceIndex));
  hb_face_make_immutable(f.face.get());
  if (hb_face_get_glyph_count(f.face.get()) == 0) {
    throw FontNotUsableError(path_, "not a font (no glyphs found)");
  }
  const HeldBlob outlines(hb_face_reference_table(f.face.get(), HB_TAG('g', 'l', 'y', 'f')));
  if (hb_blob_get_length(outlines.get()) == 0) {
    throw FontNotUsableError(path_,
                             "no TrueType outlines (glyf table); a font of CFF outlines "
                             "(most .otf files) cannot be embedded here");
  }
  f.unitsPerEm = hb_face_get_upem(f.face.get());
  f.font.reset(hb_font_create(f.face.get()));
  hb_font_make_immutable(f.font.get());

  char name[128] = {};
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(f.face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                      name);
  for (const char* c = name; *c != '\0'; ++c) {
    const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                       (*c >= '0' && *c <= '9') || *c == '-';
    if (plain) postScriptName_ += *c;
  }
  if (postScriptName_.empty()) postScriptName_ = "Font";
}

EmbeddedFont::~EmbeddedFont() = default;

std::unique_ptr<EmbeddedFont> EmbeddedFont::Load(const std::string& file) {
  if (!file.empty()) {
    return std::unique_ptr<EmbeddedFont>(new EmbeddedFont(file, ReadFontFile(file), 0));
  }
  const HeldConfig config(FcInitLoadConfigAndFonts());
  const std::string patternText(kEmbeddedFontPattern);
  const HeldPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str())));
  if (!config || !pattern) throw FontNotFoundError(kEmbeddedFontPattern);
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const HeldFontSet fonts(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcLangSet* languages = nullptr;
    FcChar8* format = nullptr;
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch ||
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual ||
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(format)) != "TrueType" ||
        FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) {
      continue;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const std::string found(reinterpret_cast<const char*>(path));
    try {
      // The low 16 bits of the index are the face of a collection (the high ones a named
      // instance of a variable font, which has no outlines of its own to embed).
      return std::unique_ptr<EmbeddedFont>(
          new EmbeddedFont(found, ReadFontFile(found), static_cast<unsigned>(index) & 0xFFFF));
    } catch (const LaytintError&) {
      // A font fontconfig knows but that cannot be read or embedded: the next one.
    }
  }
  throw FontNotFoundError(kEmbeddedFontPattern);
}

std::vector<std::uint16_t> EmbeddedFont::Glyphs(std::string_view utf8) {
  std::vector<std::uint16_t> ids;
  std::vector<std::pair<std::uint16_t, char32_t>> drawn;
  std::vector<char32_t> lacking;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(utf8);
    utf8.remove_prefix(sequence.length);
    hb_codepoint_t glyph = 0;
    if (!sequence.wellFormed ||
        !hb_font_get_nominal_glyph(face_->font.get(), sequence.code, &glyph) || glyph > 0xFFFF) {
      glyph = 0;
    }
    ids.push_back(static_cast<std::uint16_t>(glyph));
    if (glyph != 0) {
      drawn.emplace_back(static_cast<std::uint16_t>(glyph), sequence.code);
    } else if (sequence.wellFormed && sequence.code != kReplacementCharacter &&
               !IsControl(sequence.code)) {
      // U+FFFD stands for bytes that were no character: no font draws what they meant. A
      // control (a line break between a page's texts) draws nothing in any font.
      lacking.push_back(sequence.code);
    }
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  lacking_.insert(lacking.begin(), lacking.end());
  for (const auto& [glyph, character] : drawn) {
    characters_.insert(character);
    const auto [at, added] = glyphs_.emplace(glyph, character);
    if (!added) at->second = std::min(at->second, character);
  }
  return ids;
}

std::string EmbeddedFont::SvgFamily() const { return postScriptName_ + "-subset"; }

FontSubset EmbeddedFont::CutSubset() const {
  std::set<char32_t> characters;
  std::map<std::uint16_t, char32_t> glyphs;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Text the font cannot draw would go out as empty boxes, or nothing at all where a reader
    // skips .notdef: a Latin font named for a Japanese title loses the title without a word.
    if (!lacking_.empty()) {
      throw FontLacksCharactersError(path_, {lacking_.begin(), lacking_.end()});
    }
    characters = characters_;
    glyphs = glyphs_;
  }
  const Face& f = *face_;
  const HeldSubsetInput input(hb_subset_input_create_or_fail());
  if (!input) throw FontNotUsableError(path_, "HarfBuzz cannot cut a subset of it");
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (const char32_t character : characters) hb_set_add(unicodes, character);
  hb_set_t* ids = hb_subset_input_glyph_set(input.get());
  for (const auto& [id, character] : glyphs) hb_set_add(ids, id);
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const hb_tag_t tag : kDroppedTables) hb_set_add(dropped, tag);
  // The glyphs are renumbered densely (no HB_SUBSET_FLAGS_RETAIN_GIDS: that keeps an empty
  // entry for every glyph below the largest drawn, six times the bytes of the sample's title);
  // the plan tells where each went.
  const HeldSubsetPlan plan(hb_subset_plan_create_or_fail(f.face.get(), input.get()));
  if (!plan) throw FontNotUsableError(path_, "HarfBuzz cannot cut a subset of it");
  const HeldFace cut(hb_subset_plan_execute_or_fail(plan.get()));
  if (!cut) throw FontNotUsableError(path_, "HarfBuzz cannot cut a subset of it");
  const HeldBlob file(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(file.get(), &length);

  FontSubset subset;
  subset.name = SubsetTag(glyphs) + "+" + postScriptName_;
  subset.file.assign(data, length);
  const hb_map_t* newIds = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  const auto em = [&f](double units) { return InUnitsOfEm(units, f.unitsPerEm); };
  hb_glyph_extents_t extents{};
  double box[4] = {0, 0, 0, 0};
  bool boxed = false;
  const auto takeExtents = [&](hb_codepoint_t id) {
    if (!hb_font_get_glyph_extents(f.font.get(), id, &extents)) return;
    const double left = extents.x_bearing;
    const double right = extents.x_bearing + extents.width;
    const double top = extents.y_bearing;
    const double bottom = extents.y_bearing + extents.height;
    box[0] = boxed ? std::min(box[0], left) : left;
    box[1] = boxed ? std::min(box[1], bottom) : bottom;
    box[2] = boxed ? std::max(box[2], right) : right;
    box[3] = boxed ? std::max(box[3], top) : top;
    boxed = true;
  };
  takeExtents(0);
  for (const auto& [id, character] : glyphs) {
    const hb_codepoint_t subsetId = hb_map_get(newIds, id);
    if (subsetId == HB_MAP_VALUE_INVALID) continue;
    subset.glyphs.push_back(FontSubset::Glyph{id, static_cast<std::uint16_t>(subsetId),
                                              em(hb_font_get_glyph_h_advance(f.font.get(), id)),
                                              character});
    takeExtents(id);
  }
  for (int i = 0; i < 4; ++i) subset.box[static_cast<std::size_t>(i)] = em(box[i]);
  hb_font_extents_t lines{};
  hb_font_get_h_extents(f.font.get(), &lines);
  subset.ascent = em(lines.ascender);
  subset.descent = em(lines.descender);
  hb_position_t capHeight = 0;
  subset.capHeight =
      hb_ot_metrics_get_position(f.font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight)
          ? em(capHeight)
          : subset.ascent;
  subset.italicAngle = hb_style_get_value(f.font.get(), HB_STYLE_TAG_SLANT_ANGLE);
  return subset;
}

}  // namespace laytint
