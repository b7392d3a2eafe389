#pragma once
// The core reports every failure it foresees by throwing LaytintError; the front ends
// catch it and show what() (the window in a message box, the CLI on stderr). The error
// carries what it is about (the path, the system error, the design line) as fields, so a
// caller can tell or adjust them without reading the text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace laytint {

enum class ErrorKind {
  Failed,   // the work could not be done (a file unreadable, a disk full, ...)
  Refused,  // the request itself is refused before anything is written (bad suffix, an
            // output that is the design itself); the CLI exits 2 for these
  Interrupted,  // stopped on request (Ctrl-C, the window closed): nothing written
};

class LaytintError : public std::runtime_error {
 public:
  explicit LaytintError(const std::string& message, ErrorKind kind = ErrorKind::Failed,
                        std::string path = {}, int systemError = 0, std::uint64_t line = 0)
      : std::runtime_error(message),
        kind_(kind),
        path_(std::move(path)),
        systemError_(systemError),
        line_(line) {}

  ErrorKind Kind() const { return kind_; }
  const std::string& Path() const { return path_; }  // empty: about no file
  int SystemError() const { return systemError_; }   // 0: none
  std::uint64_t Line() const { return line_; }       // 0: no design line

 private:
  ErrorKind kind_;
  std::string path_;
  int systemError_;
  std::uint64_t line_;
};

// The catalogue: every message of the core is made here, from its fields, by a named
// constructor; no message is built or edited anywhere else. (The window's own Japanese texts
// are in util/messages.h.)

// "cannot open 'board.ORV': No such file or directory"
LaytintError CannotOpenError(std::string_view path, int errorNumber);
// "cannot read 'board.ORV': Input/output error"
LaytintError CannotReadError(std::string_view path, int errorNumber);
// "cannot create 'out.PDF': Permission denied"
LaytintError CannotCreateError(std::string_view path, int errorNumber);
// "cannot write 'out.PDF': No space left on device"
LaytintError CannotWriteError(std::string_view path, int errorNumber);
// "cannot create a work file in '/media/': Read-only file system"
LaytintError CannotCreateWorkFileInError(std::string_view folder, int errorNumber);
// "cannot create work file 'WORKPDFABC_A-x1y2z3_4': ..."
LaytintError CannotCreateWorkFileError(std::string_view path, int errorNumber);
// A work file that holds fewer (or more) bytes than were written to it.
LaytintError WorkFileShortError(std::string_view path);
// "interrupted: nothing written"
LaytintError InterruptedError();
// Text that could not be converted between code pages at all.
LaytintError TextConversionError(std::string_view from, std::string_view to, int errorNumber);


// "'board.ORV' line 7: longer than 1048576 bytes; no design record is near that long"
LaytintError LineTooLongError(std::string_view path, std::uint64_t line, std::size_t limit);
// "'board.ORV' changed while it was read (its size was 123 bytes)"
LaytintError ChangedWhileReadError(std::string_view path, std::uint64_t sizeAtOpen);
// "cannot open 'x': not a regular file"
LaytintError NotARegularFileError(std::string_view path);
// A suffix that would lead the output name out of its folder.
LaytintError BadSuffixError(std::string_view suffix);
// The output would replace the design it is drawn from.
LaytintError OutputIsDesignError(std::string_view outputPath, std::string_view designPath);
// A page larger than PDF readers draw.
LaytintError PageTooLargeError(std::string_view designPath, double widthPt, double heightPt,
                               double scale, double limitPt);
// The save's output temporary was replaced by someone else before it could be renamed.
LaytintError OutputReplacedError(std::string_view outputPath);
// The output's name leads through `linkPath` (the output itself, or a later link of its chain),
// a symlink of user `owner` in a folder that others may write to: not followed.
LaytintError ForeignLinkError(std::string_view outputPath, std::string_view linkPath,
                              unsigned owner);
// The output (its links followed) is there and no regular file: `fileType` is its st_mode's
// S_IFMT bits (a FIFO, a device, a folder).
LaytintError NotARegularOutputError(std::string_view outputPath, unsigned fileType);
// "cannot write standard output: No space left on device"
LaytintError CannotWriteStandardOutputError(int errorNumber);
// A document sent to standard output while that is a terminal.
LaytintError OutputIsTerminalError();
// SVG pages in files of their own sent to standard output, which takes one document.
LaytintError SeveralFilesToStandardOutputError();
// A page for each layer asked of the HTML viewer, whose layer panel shows the layers one by one.
LaytintError HtmlPerLayerError();
// An output named by an empty name.
LaytintError EmptyOutputNameError();
// "no single translation maps the outline (OUTLB) of 'old.ORV' onto that of 'new.ORV'; nothing
// compared" (refused)
LaytintError OutlinesNotAlignedError(std::string_view oldPath, std::string_view newPath);
// Two outputs of one run that would be written to one file (the same name, or names that meet
// through a link or another spelling of the folder): "the outputs 'x.json' and 'x.pdf' are one
// file; nothing written" (refused)
LaytintError OutputsAreOneFileError(std::string_view firstPath, std::string_view secondPath);
// A file in which the reader finds no design at all: no record it draws and no section.
// "'notes.txt' holds no design: no record, no #DATA, #RATS or #NETCFG section; nothing
// compared" (refused)
LaytintError NoDesignError(std::string_view path);
// Memory ran out in a comparison, while it read and compared the designs or while it drew the
// comparison: "out of memory while comparing 'old.ORV' with 'new.ORV'; nothing written"
LaytintError ComparisonOutOfMemoryError(std::string_view oldPath, std::string_view newPath,
                                        bool drawing);
// A suffix for an SVG that is not UTF-8 (the SVG's title block holds it as UTF-8 text).
LaytintError SuffixNotUtf8Error(std::string_view suffix);
// Files that take their names together (the SVG pages of one plot) when one of them, after the
// first, could not: `cause` is that one's failure; the message names which took their names and
// which did not.
LaytintError PagesPartlyWrittenError(const LaytintError& cause,
                                     const std::vector<std::string>& written,
                                     const std::vector<std::string>& notWritten);

// "cannot compress the drawing: zlib could not compress a block"
LaytintError CompressionError(std::string_view what);

// The font of --embed-fonts. None that fontconfig offers for `pattern` covers Japanese with
// TrueType outlines: "no font to embed: fontconfig has no Japanese font of TrueType outlines
// for 'serif:lang=ja:fontformat=TrueType'; nothing written"
LaytintError FontNotFoundError(std::string_view pattern);
// "cannot open font 'x.ttf': No such file or directory"
LaytintError CannotOpenFontError(std::string_view path, int errorNumber);
// A file that gives no font to embed: "cannot embed font 'x.otf': no TrueType outlines (glyf
// table); nothing written"
LaytintError FontNotUsableError(std::string_view path, std::string_view why);
// A font without glyphs for characters of the page's text, given in code order: "cannot embed
// font 'DejaVuSans.ttf': it has no glyph for 2 characters of the text: 'ア' (U+30A2), '図'
// (U+56F3); nothing written". Eight are named, then how many more.
LaytintError FontLacksCharactersError(std::string_view path,
                                      const std::vector<char32_t>& characters);

// Not an error: a viewer's page written without a font of its own, its Japanese text left to
// the reader's fonts, because of `why` (the font's failure, less its "nothing written"). "the
// page's Japanese text is drawn in the reader's fonts (none of its own embedded): no font to
// embed: ..."
std::string PageWithoutFontMessage(std::string_view why);

// Not an error: the one warning of a save that left records out. "2 records left out: a number
// it would write lies beyond what PDF readers take (the first at line 12 of 'board.ORV')"
std::string RecordsLeftOutMessage(std::uint64_t records, std::uint64_t firstLine,
                                  std::string_view designPath);

}  // namespace laytint
