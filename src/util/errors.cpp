/*
 * Builds the core's error messages, each from the fields it is about, and returns them as
 * LaytintError values whose kind tells a refusal from a failure. File errors share one shape
 * through FileError, which appends the system's text for the error number and keeps the path and
 * number as fields. Messages of work that leaves everything as it was end with kNothingWritten.
 * PagesPartlyWrittenError and PageWithoutFontMessage recognise that ending and strip it when the
 * phrase would no longer be true of the whole. The last two functions return plain warning text
 * rather than errors.
 */
#include "util/errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "util/number_text.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// The end of a refusal's message, and of a failure's that leaves everything as it was.
constexpr const char* kNothingWritten = "; nothing written";

// Adds single quotes around the text without altering it; every path, suffix and pattern in the
// messages is shown this way.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += "'";
  return quoted;
}

// The UTF-8 bytes of one character (a valid code point).
std::string Utf8Of(char32_t code) {
  // Picks the sequence length from the code point's range, puts the high bits in the lead byte and
  // six bits in each continuation byte: U+30A2 gives 0xE3 (0x30A2 >> 12 is 3), then 0x82 ((0x30A2
  // >> 6) & 0x3F is 2), then 0xA2 (0x30A2 & 0x3F is 0x22).
  std::string bytes;
  const auto add = [&bytes](std::uint32_t byte) { bytes += static_cast<char>(byte); };
  const auto value = static_cast<std::uint32_t>(code);
  if (value < 0x80) {
    add(value);
  } else if (value < 0x800) {
    add(0xC0 | (value >> 6));
    add(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    add(0xE0 | (value >> 12));
    add(0x80 | ((value >> 6) & 0x3F));
    add(0x80 | (value & 0x3F));
  } else {
    add(0xF0 | (value >> 18));
    add(0x80 | ((value >> 12) & 0x3F));
    add(0x80 | ((value >> 6) & 0x3F));
    add(0x80 | (value & 0x3F));
  }
  return bytes;
}

// "U+30A2": the code point as Unicode names it, at least four hexadecimal digits.
std::string CodePointName(char32_t code) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Takes the lowest hex digit and shifts right each round, inserting at the front, until the
  // value is used up and four digits are written: 0x41 gives U+0041, 0x30A2 gives U+30A2, 0x1F600
  // gives five digits, U+1F600, and zero gives U+0000.
  for (auto value = static_cast<std::uint32_t>(code); value != 0 || digits.size() < 4;
       value >>= 4) {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
  }
  return "U+" + digits;
}

// "<action> '<path>': <system error>", the error carrying the path and the error number.
LaytintError FileError(std::string_view action, std::string_view path, int errorNumber) {
  // The kind is always Failed, and the path and error number are kept as fields beside the text,
  // so a caller can read them without parsing the message.
  std::string message(action);
  message += " ";
  message += Quoted(path);
  message += ": ";
  message += std::strerror(errorNumber);
  return LaytintError(message, ErrorKind::Failed, std::string(path), errorNumber);
}

}  // namespace

LaytintError CannotOpenError(std::string_view path, int errorNumber) {
  return FileError("cannot open", path, errorNumber);
}

LaytintError CannotReadError(std::string_view path, int errorNumber) {
  return FileError("cannot read", path, errorNumber);
}

LaytintError CannotCreateError(std::string_view path, int errorNumber) {
  return FileError("cannot create", path, errorNumber);
}

LaytintError CannotWriteError(std::string_view path, int errorNumber) {
  return FileError("cannot write", path, errorNumber);
}

LaytintError CannotCreateWorkFileInError(std::string_view folder, int errorNumber) {
  return FileError("cannot create a work file in", folder, errorNumber);
}

LaytintError CannotCreateWorkFileError(std::string_view path, int errorNumber) {
  return FileError("cannot create work file", path, errorNumber);
}

LaytintError WorkFileShortError(std::string_view path) {
  // A size mismatch comes with no errno of its own; EIO supplies a system text and a nonzero
  // SystemError().
  return FileError("cannot read work file", path, EIO);
}

LaytintError InterruptedError() {
  // This ends in ": nothing written", not in kNothingWritten, so PagesPartlyWrittenError keeps
  // such a cause's text whole; the kind is Interrupted and no path is set.
  return LaytintError("interrupted: nothing written", ErrorKind::Interrupted);
}

LaytintError TextConversionError(std::string_view from, std::string_view to, int errorNumber) {
  // No path is set, since the failure is the converter's, not a file's; the iconv wrapper in
  // cp932.cpp passes the errno that iconv_open left.
  return LaytintError("text conversion " + std::string(from) + " -> " + std::string(to) +
                          " is not available: " + std::strerror(errorNumber),
                      ErrorKind::Failed, {}, errorNumber);
}

LaytintError LineTooLongError(std::string_view path, std::uint64_t line, std::size_t limit) {
  // The design line goes into the Line() field as well as the text; the system error stays 0.
  return LaytintError(Quoted(path) + " line " + std::to_string(line) + ": longer than " +
                          std::to_string(limit) + " bytes; no design record is near that long",
                      ErrorKind::Failed, std::string(path), 0, line);
}

LaytintError ChangedWhileReadError(std::string_view path, std::uint64_t sizeAtOpen) {
  return LaytintError(Quoted(path) + " changed while it was read (its size was " +
                          std::to_string(sizeAtOpen) + " bytes); nothing written",
                      ErrorKind::Failed, std::string(path));
}

LaytintError NotARegularFileError(std::string_view path) {
  return LaytintError("cannot open " + Quoted(path) + ": not a regular file", ErrorKind::Failed,
                      std::string(path));
}

LaytintError BadSuffixError(std::string_view suffix) {
  std::string shown(suffix);
  // A NUL is shown as '?': what() hands the message on as a C string, which would end at the first
  // NUL and lose the rest of the text.
  for (char& c : shown) {
    if (c == '\0') c = '?';
  }
  return LaytintError("the suffix " + Quoted(shown) +
                          " is not a file name part: it may not be \".\" or \"..\" nor hold \"/\" "
                          "or a NUL; nothing written",
                      ErrorKind::Refused);
}

LaytintError OutputIsDesignError(std::string_view outputPath, std::string_view designPath) {
  return LaytintError("the output " + Quoted(outputPath) + " is the design " + Quoted(designPath) +
                          " itself; nothing written",
                      ErrorKind::Refused, std::string(outputPath));
}

LaytintError PageTooLargeError(std::string_view designPath, double widthPt, double heightPt,
                               double scale, double limitPt) {
  // Sides of 1e15 pt or more, infinity among them, are shown in words. Smaller ones are rounded up
  // before formatting, so the shown side is never below the true one: 14400.2 is shown as 14401.
  const auto shown = [](double value) {
    return value < 1e15 ? FormatNumber(std::ceil(value)) : std::string("more than 1e15");
  };
  return LaytintError(Quoted(designPath) + " needs a page of " + shown(widthPt) + " x " +
                          shown(heightPt) + " pt at scale " + FormatNumber(scale) +
                          "; PDF readers take at most " + FormatNumber(limitPt) +
                          " pt a side; nothing written",
                      ErrorKind::Failed, std::string(designPath));
}

LaytintError OutputReplacedError(std::string_view outputPath) {
  return LaytintError("cannot write " + Quoted(outputPath) +
                          ": its temporary file was replaced by another program; nothing written",
                      ErrorKind::Failed, std::string(outputPath));
}

LaytintError ForeignLinkError(std::string_view outputPath, std::string_view linkPath,
                              unsigned owner) {
  std::string message = "the output " + Quoted(outputPath);
  // When linkPath is the output itself, the output name is the link: "the output 'o.pdf' is a
  // symlink…". Otherwise a later link of its chain is named: "the output 'o.pdf' leads through
  // '/tmp/l', a symlink…".
  message += linkPath == outputPath ? " is" : " leads through " + Quoted(linkPath) + ",";
  message += " a symlink of another user (uid " + std::to_string(owner) +
             ") in a folder that others may write to: it is not followed (name the file it "
             "leads to instead)";
  message += kNothingWritten;
  return LaytintError(message, ErrorKind::Refused, std::string(outputPath));
}

LaytintError NotARegularOutputError(std::string_view outputPath, unsigned fileType) {
  const char* what = "a special file";
  // fileType is compared with whole S_IF* values, so it must be st_mode masked with S_IFMT; any
  // other value, a regular file's or a symlink's among them, reads as "a special file".
  switch (fileType) {
    case S_IFIFO:
      what = "a FIFO";
      break;
    case S_IFCHR:
      what = "a character device";
      break;
    case S_IFBLK:
      what = "a block device";
      break;
    case S_IFDIR:
      what = "a folder";
      break;
    case S_IFSOCK:
      what = "a socket";
      break;
    default:
      break;
  }
  return LaytintError("the output " + Quoted(outputPath) + " is " + what +
                          ", not a regular file: it is left as it is" + kNothingWritten,
                      ErrorKind::Refused, std::string(outputPath));
}

LaytintError CannotWriteStandardOutputError(int errorNumber) {
  // No path is set; the errno of the failed write is kept as the system error.
  return LaytintError(std::string("cannot write standard output: ") + std::strerror(errorNumber),
                      ErrorKind::Failed, {}, errorNumber);
}

LaytintError OutputIsTerminalError() {
  return LaytintError(std::string("standard output is a terminal, which takes no document "
                                  "(send it to a pipe or a file)") +
                          kNothingWritten,
                      ErrorKind::Refused);
}

LaytintError SeveralFilesToStandardOutputError() {
  return LaytintError(std::string("SVG pages in files of their own are several files, and "
                                  "standard output takes one document") +
                          kNothingWritten,
                      ErrorKind::Refused);
}

LaytintError HtmlPerLayerError() {
  return LaytintError(std::string("--pages per-layer: an HTML page shows every layer, switched on "
                                  "and off in its layer panel; plot it as one page") +
                          kNothingWritten,
                      ErrorKind::Refused);
}

LaytintError OutlinesNotAlignedError(std::string_view oldPath, std::string_view newPath) {
  return LaytintError("no single translation maps the outline (OUTLB) of " + Quoted(oldPath) +
                          " onto that of " + Quoted(newPath) + "; nothing compared",
                      ErrorKind::Refused, std::string(newPath));
}

LaytintError EmptyOutputNameError() {
  return LaytintError(std::string("an empty output name names no file (leave the output out for "
                                  "the name beside the design)") +
                          kNothingWritten,
                      ErrorKind::Refused);
}

LaytintError OutputsAreOneFileError(std::string_view firstPath, std::string_view secondPath) {
  return LaytintError("the outputs " + Quoted(firstPath) + " and " + Quoted(secondPath) +
                          " are one file" + kNothingWritten,
                      ErrorKind::Refused, std::string(secondPath));
}

LaytintError NoDesignError(std::string_view path) {
  return LaytintError(Quoted(path) +
                          " holds no design: no record, no #DATA, #RATS or #NETCFG section; "
                          "nothing compared",
                      ErrorKind::Refused, std::string(path));
}

LaytintError ComparisonOutOfMemoryError(std::string_view oldPath, std::string_view newPath,
                                        bool drawing) {
  // The error carries ENOMEM and no path; drawing chooses which of the two steps the text names.
  return LaytintError(std::string("out of memory while ") +
                          (drawing ? "drawing the comparison of " : "comparing ") +
                          Quoted(oldPath) + " with " + Quoted(newPath) + kNothingWritten,
                      ErrorKind::Failed, {}, ENOMEM);
}

LaytintError SuffixNotUtf8Error(std::string_view suffix) {
  // Shown with what is no UTF-8 (and control characters) as \xNN: the raw bytes would garble
  // the terminal that shows the message.
  std::string shown;
  // Walks the suffix one UTF-8 sequence at a time. A well-formed character that is not a control
  // character is copied as its bytes. A malformed sequence, or a control character such as tab or
  // DEL, is spelt byte by byte in lowercase hex: the bytes a, tab, b, 0xFF show as a\x09b\xff.
  while (!suffix.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(suffix);
    const bool control = sequence.wellFormed && (sequence.code < 0x20 || sequence.code == 0x7F);
    if (sequence.wellFormed && !control) {
      shown += suffix.substr(0, sequence.length);
    } else {
      for (const char c : suffix.substr(0, sequence.length)) {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
      }
    }
    suffix.remove_prefix(sequence.length);
  }
  return LaytintError("the suffix " + Quoted(shown) +
                          " is not UTF-8 text, which an SVG's title block holds" + kNothingWritten,
                      ErrorKind::Refused);
}

LaytintError PagesPartlyWrittenError(const LaytintError& cause,
                                     const std::vector<std::string>& written,
                                     const std::vector<std::string>& notWritten) {
  // The cause says "nothing written" of its own file; the message says what of the whole was.
  std::string_view reason = cause.what();
  // Only an exact trailing "; nothing written" is cut; a cause such as "interrupted: nothing
  // written" stays whole.
  if (reason.ends_with(kNothingWritten)) reason.remove_suffix(std::strlen(kNothingWritten));
  // Joins the quoted paths with ", "; an empty list gives empty text, so "not written: " may end
  // the message with nothing after it.
  const auto list = [](const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
      if (!text.empty()) text += ", ";
      text += Quoted(path);
    }
    return text;
  };
  // The kind is Failed whatever the cause's kind; the cause's path and system error are kept, and
  // its design line is not.
  return LaytintError(
      std::string(reason) + "; written: " + list(written) + "; not written: " + list(notWritten),
      ErrorKind::Failed, cause.Path(), cause.SystemError());
}

LaytintError CompressionError(std::string_view what) {
  return LaytintError("cannot compress the drawing: " + std::string(what), ErrorKind::Failed);
}

LaytintError FontNotFoundError(std::string_view pattern) {
  // The pattern is the fontconfig query that matched nothing; it is quoted like a path, but the
  // error's path field stays empty.
  const std::string lookedFor =
      "no font to embed: fontconfig has no Japanese font of TrueType outlines for " +
      Quoted(pattern);
  return LaytintError(lookedFor + kNothingWritten, ErrorKind::Failed);
}

LaytintError CannotOpenFontError(std::string_view path, int errorNumber) {
  return FileError("cannot open font", path, errorNumber);
}

LaytintError FontNotUsableError(std::string_view path, std::string_view why) {
  return LaytintError(
      "cannot embed font " + Quoted(path) + ": " + std::string(why) + kNothingWritten,
      ErrorKind::Failed, std::string(path));
}

LaytintError FontLacksCharactersError(std::string_view path,
                                      const std::vector<char32_t>& characters) {
  constexpr std::size_t kNamed = 8;  // enough to tell which text; a whole title adds nothing
  // Counts every missing character, with "1 character" in the singular, though the loop below
  // names at most kNamed of them.
  std::string why = "it has no glyph for " + std::to_string(characters.size()) +
                    (characters.size() == 1 ? " character" : " characters") + " of the text: ";
  for (std::size_t i = 0; i < characters.size() && i < kNamed; ++i) {
    if (i > 0) why += ", ";
    why += Quoted(Utf8Of(characters[i])) + " (" + CodePointName(characters[i]) + ")";
  }
  // With 10 missing, the first eight are named and " and 2 more" follows; at eight or fewer
  // nothing is added.
  if (characters.size() > kNamed) {
    why += " and " + std::to_string(characters.size() - kNamed) + " more";
  }
  // Goes through FontNotUsableError, so the text gains its "cannot embed font" lead, the path
  // field and kNothingWritten.
  return FontNotUsableError(path, why);
}

std::string PageWithoutFontMessage(std::string_view why) {
  // The font's failure says nothing was written; the page is, without it.
  if (why.ends_with(kNothingWritten)) why.remove_suffix(std::string_view(kNothingWritten).size());
  // Only an exact trailing kNothingWritten is removed; any other reason is appended as given.
  return "the page's Japanese text is drawn in the reader's fonts (none of its own embedded): " +
         std::string(why);
}

std::string RecordsLeftOutMessage(std::uint64_t records, std::uint64_t firstLine,
                                  std::string_view designPath) {
  // A count of 1 takes the singular; the first line and the design's path tell where the first
  // record left out lies.
  return std::to_string(records) + (records == 1 ? " record" : " records") +
         " left out: a number it would write lies beyond what PDF readers take (the first at "
         "line " +
         std::to_string(firstLine) + " of " + Quoted(designPath) + ")";
}

}  // namespace laytint
