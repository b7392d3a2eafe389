#include "pdf/pdf_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "draw/embedded_font.h"
#include "draw/save_files.h"
#include "pdf/content_stream.h"
#include "pdf/embedded_font_objects.h"
#include "pdf/flate_sink.h"
#include "pdf/pdf_canvas.h"
#include "util/cp932.h"
#include "util/errors.h"
#include "util/messages.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;
// A segment's buffer: a save may draw hundreds of segments at once (a page per layer).
constexpr std::size_t kSegmentBuffer = std::size_t{64} * 1024;
// What the kernel copies between two checks for a cancel.
constexpr std::uint64_t kKernelCopyPiece = std::uint64_t{64} << 20;
constexpr int kObjectCount = 9;
constexpr std::string_view kCrLf = "\r\n";

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += kCrLf;
}

// The page font, "ＭＳ明朝" (its name in CP932 bytes) with 90ms-RKSJ-H encoding: the base font,
// its descendant and its descriptor as objects `first`, `first` + 1 and `first` + 2, each ended
// by "endobj" and an empty line.
void AppendFontObjects(std::string& out, int first) {
  constexpr const char* kFontName = " /BaseFont /#82#6C#82#72#96#BE#92#A9";
  const std::string descendant = std::to_string(first + 1);
  const std::string descriptor = std::to_string(first + 2);
  AppendLine(out, std::to_string(first) + " 0 obj % base font");
  for (const char* line : {"<<", " /Type /Font", " /Subtype /Type0", kFontName}) {
    AppendLine(out, line);
  }
  AppendLine(out, " /DescendantFonts [ " + descendant + " 0 R ]");
  for (const char* line : {" /Encoding /90ms-RKSJ-H", ">>", "endobj", ""}) AppendLine(out, line);
  AppendLine(out, descendant + " 0 obj % descendent font");
  for (const char* line :
       {"<<", " /Type /Font", " /Subtype /CIDFontType2", kFontName, " /WinCharSet 128"}) {
    AppendLine(out, line);
  }
  AppendLine(out, " /FontDescriptor " + descriptor + " 0 R");
  for (const char* line :
       {" /CIDSystemInfo", " <<", "  /Registry(Adobe)", "  /Ordering(Japan1)", "  /Supplement 2",
        " >>", " /DW 1000", " /W [", "  231 389 500", "  631 631 500", " ]", ">>", "endobj", ""}) {
    AppendLine(out, line);
  }
  AppendLine(out, descriptor + " 0 obj % font metric information");
  for (const char* line : {"<<",
                           " /Type /FontDescriptor",
                           kFontName,
                           " /Flags 39",
                           " /FontBBox [ -150 -147 1100 853 ]",
                           " /MissingWidth 507",
                           " /StemV 92",
                           " /StemH 92",
                           " /ItalicAngle 0",
                           " /CapHeight 853",
                           " /XHeight 597",
                           " /Ascent 853",
                           " /Descent -147",
                           " /Leading 0",
                           " /MaxWidth 1000",
                           " /AvgWidth 507",
                           " /Style << /Panose <0805020B0609000000000000> >>",
                           ">>",
                           "endobj",
                           ""}) {
    AppendLine(out, line);
  }
}

// Lines 1..102 of the document, up to and including "stream", as text.
// Right-aligned in four characters, as a sheet's sides stand in the MediaBox line.
std::string FourCharacters(double points) {
  std::string text = FormatNumber(points);
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

std::string WritePdfHeader(const PageSetup& page, std::uint64_t contentLength) {
  std::string h;
  h.reserve(2048);
  for (const char* line : {
           "%PDF-1.2",
           "",
           "1 0 obj % page object - page 1",
           "<<",
           " /Type /Page",
           " /Parent 6 0 R",
           " /Resources 2 0 R",
           " /Contents 9 0 R",
           ">>",
           "endobj",
           "",
           "",
           "2 0 obj",
           "<<",
           " /ProcSet [ /PDF /Text ]",
           " /Font << /F1 3 0 R >>",
           ">>",
           "endobj",
           "",
       }) {
    AppendLine(h, line);
  }
  AppendFontObjects(h, 3);
  for (const char* line : {
           "% End of font defintion from PDFWriter",
           "",
           "6 0 obj % pages object",
           "<<",
           " /Type /Pages",
           " /Kids [ 1 0 R ]",
           " /Count 1",
       }) {
    AppendLine(h, line);
  }
  // The MediaBox text goes in unchanged: " 842  595" keeps its fixed-width spaces.
  AppendLine(h, "/MediaBox [ 0 0 " + MediaBoxText(page) + " ]");
  for (const char* line : {
           ">>",
           "endobj",
           "",
           "7 0 obj % catalog object",
           "<<",
           " /Type /Catalog",
           " /Pages 6 0 R ",
           ">>",
           "endobj",
           "",
           "8 0 obj % info object",
           "<<",
           " /CreationDate ()",
           " /Title ()",
           " /Author ()",
           ">>",
           "endobj",
           "",
           "9 0 obj",
           "<<",
       }) {
    AppendLine(h, line);
  }
  AppendLine(h, "/Length " + std::to_string(contentLength));
  AppendLine(h, ">>");
  AppendLine(h, "stream");
  return h;
}

// A cross-reference entry of an object at `offset`: "0000001234 00000 n".
std::string XrefEntry(std::uint64_t offset) {
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010llu 00000 n", static_cast<unsigned long long>(offset));
  return entry;
}

// Whether `line` marks object k: it must begin with "k 0 obj". Text that merely contains
// the marker (a caption, say) is no object.
int ObjectMarkedBy(std::string_view line) {
  constexpr std::string_view kMarker = " 0 obj";
  if (line.size() < 1 + kMarker.size() || line[0] < '1' || line[0] > '9') return 0;
  if (line.substr(1, kMarker.size()) != kMarker) return 0;
  return line[0] - '0';
}

// Offsets of the objects found in `document`, by object number (0: not found). Only the
// document's own lines are looked at; the content stream is data, never an object.
std::array<std::uint64_t, kObjectCount + 1> ObjectOffsets(std::string_view document) {
  std::array<std::uint64_t, kObjectCount + 1> offsets{};
  std::size_t at = 0;
  while (at < document.size()) {
    std::size_t end = document.find(kCrLf, at);
    if (end == std::string_view::npos) end = document.size();
    if (const int k = ObjectMarkedBy(document.substr(at, end - at)); k != 0) offsets[k] = at;
    at = end + kCrLf.size();
  }
  return offsets;
}

std::string WriteXrefTrailer(const std::array<std::uint64_t, kObjectCount + 1>& offsets,
                             std::uint64_t xrefOffset, int& entries) {
  std::string entryText;
  entries = 0;
  for (int k = 1; k <= kObjectCount; ++k) {
    if (offsets[k] == 0) continue;
    AppendLine(entryText, XrefEntry(offsets[k]));
    ++entries;
  }
  std::string t;
  AppendLine(t, "xref");
  AppendLine(t, "0 10");
  AppendLine(t, "0000000000 65535 f");
  t += entryText;
  AppendLine(t, "");
  AppendLine(t, "trailer");
  AppendLine(t, "<<");
  AppendLine(t, " /Root 7 0 R    % points to catalog object");
  AppendLine(t, " /Info 8 0 R    % info object");
  AppendLine(t, " /Size 10       % # of entries in xref");
  AppendLine(t, ">>");
  AppendLine(t, "startxref");
  AppendLine(t, std::to_string(xrefOffset));
  AppendLine(t, "%%EOF");
  return t;
}

// A work file read back from its start through the descriptor it was written with, copied to
// the output piece by piece.
class WorkFileSource {
 public:
  WorkFileSource(SaveFile& file, const CopyReport& checkCancel)
      : file_(file),
        checkCancel_(checkCancel),
        chunk_(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() + 1, kCopyChunk))),
        buffer_(new char[chunk_]) {}

  // The next `count` bytes go to `out`: copied by the kernel where the files allow it, in
  // pieces so that a cancel is heard. /Length was worked out from the sizes written: a file
  // that holds fewer bytes would make a broken page.
  void CopyTo(ContentStream& out, std::uint64_t count) {
    while (count > 0 && kernelCopy_) {
      checkCancel_(out.BytesWritten());
      const std::uint64_t piece = std::min(count, kKernelCopyPiece);
      if (piece > file_.Size() - std::min(at_, file_.Size())) {
        throw WorkFileShortError(file_.ShownName());
      }
      if (!out.CopyFrom(file_, at_, piece)) {
        kernelCopy_ = false;
        break;
      }
      at_ += piece;
      count -= piece;
    }
    while (count > 0) {
      checkCancel_(out.BytesWritten());
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk_));
      const std::size_t n = file_.ReadAt(at_, buffer_.get(), want);
      if (n == 0) throw WorkFileShortError(file_.ShownName());
      out.WriteRaw(std::string_view(buffer_.get(), n));
      at_ += n;
      count -= n;
    }
  }
  // Nothing may follow the bytes copied.
  void ExpectEnd() {
    char byte;
    if (file_.ReadAt(at_, &byte, 1) != 0) throw WorkFileShortError(file_.ShownName());
  }

 private:
  SaveFile& file_;
  const CopyReport& checkCancel_;
  std::uint64_t at_ = 0;
  bool kernelCopy_ = true;  // until the files turn it down
  std::size_t chunk_;       // the file's size (and one byte for the end), at most kCopyChunk
  std::unique_ptr<char[]> buffer_;
};

// One segment of drawing done ahead of its place.
struct Segment {
  std::unique_ptr<SaveFile> file;
  std::unique_ptr<ContentStream> stream;  // while it is drawn
  std::unique_ptr<PdfCanvas> canvas;      // while it is drawn
  std::uint64_t size = 0;                 // bytes in its file
  std::uint64_t length = 0;               // bytes with its settled start-dependent lines
  std::vector<StartDependentLine> lines;
  DrawingState start;
};

}  // namespace

std::string MediaBoxText(const PageSetup& page) {
  if (page.oversize) return FormatNumber(page.widthPt) + " " + FormatNumber(page.heightPt);
  return FourCharacters(page.widthPt) + " " + FourCharacters(page.heightPt);
}

class SegmentsOfSave final : public ContentSegments {
 public:
  SegmentsOfSave(SaveFiles& files, ContentStream& mainStream, PdfCanvas& main,
                 const PageSetup& page, const CanvasStyle& style, EmbeddedFont* font)
      : files_(files),
        mainStream_(mainStream),
        main_(main),
        page_(page),
        style_(style),
        font_(font) {}

  Canvas& Add() override {
    auto segment = std::make_unique<Segment>();
    segment->file = files_.CreateWorkFile();
    segment->stream = std::make_unique<ContentStream>(*segment->file, kSegmentBuffer);
    segment->canvas = std::make_unique<PdfCanvas>(*segment->stream, page_, style_, font_);
    segment->canvas->CountLeftOutIn(main_.LeftOut());
    segment->canvas->BeginSegment();
    Canvas& canvas = *segment->canvas;
    pending_.push_back(std::move(segment));
    return canvas;
  }

  // The segments are copied into place when the document is finished.
  void Place(const std::function<void()>& /*checkCancel*/) override {
    if (pending_.empty()) return;
    DrawingState state = main_.EndState(DrawingState{});
    for (const std::unique_ptr<Segment>& segment : pending_) {
      segment->stream->Close();
      segment->size = segment->stream->BytesWritten();
      segment->lines = segment->canvas->StartDependentLines();
      segment->start = state;
      segment->length = segment->size;
      for (const StartDependentLine& line : segment->lines) {
        segment->length += ResolveStartDependentLine(line, state).size();
      }
      state = segment->canvas->EndState(state);
      segment->canvas.reset();
      segment->stream.reset();
      length_ += segment->length;
    }
    placed_.push_back(Placement{mainStream_.BytesWritten(), std::move(pending_)});
    pending_.clear();
    main_.ContinueFrom(state);
  }

  // Bytes of the segments placed.
  std::uint64_t Length() const { return length_; }

  // The content: the page's work file (`workSize` bytes) with the placed segments at their
  // places.
  void WriteContent(SaveFile& workFile, std::uint64_t workSize, ContentStream& out,
                    const CopyReport& checkCancel) {
    WorkFileSource work(workFile, checkCancel);
    std::uint64_t copied = 0;
    for (Placement& placement : placed_) {
      work.CopyTo(out, placement.at - copied);
      copied = placement.at;
      for (std::unique_ptr<Segment>& segment : placement.segments) {
        WorkFileSource source(*segment->file, checkCancel);
        std::uint64_t at = 0;
        for (const StartDependentLine& line : segment->lines) {
          source.CopyTo(out, line.offset - at);
          at = line.offset;
          out.WriteRaw(ResolveStartDependentLine(line, segment->start));
        }
        source.CopyTo(out, segment->size - at);
        source.ExpectEnd();
        // Done with: the segment's file goes at once, so that the save never holds two copies.
        segment->file.reset();
      }
    }
    work.CopyTo(out, workSize - copied);
    work.ExpectEnd();
  }

 private:
  struct Placement {
    std::uint64_t at;  // offset in the page's work file
    std::vector<std::unique_ptr<Segment>> segments;
  };

  SaveFiles& files_;
  ContentStream& mainStream_;
  PdfCanvas& main_;
  const PageSetup& page_;
  CanvasStyle style_;
  EmbeddedFont* font_;
  std::vector<std::unique_ptr<Segment>> pending_;
  std::vector<Placement> placed_;
  std::uint64_t length_ = 0;
};

// One page's content: a work file with the page's own drawing, and its segments.
struct PdfDocument::PageContent {
  std::string name;
  std::unique_ptr<SaveFile> file;
  std::unique_ptr<ContentStream> stream;
  std::unique_ptr<PdfCanvas> canvas;
  std::unique_ptr<SegmentsOfSave> segments;
  std::uint64_t workLength = 0;  // bytes in the page's work file once closed

  PageContent(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
              std::string pageName, EmbeddedFont* font)
      : name(std::move(pageName)), file(files.CreateWorkFile()) {
    stream = std::make_unique<ContentStream>(*file);
    canvas = std::make_unique<PdfCanvas>(*stream, page, style, font);
    canvas->BeginContent();
    // Segment files are made by the same files as the page's work file.
    segments = std::make_unique<SegmentsOfSave>(files, *stream, *canvas, page, style, font);
  }

  // Places what is left, closes the stream; the length of the whole content.
  std::uint64_t Close() {
    segments->Place({});  // any the drawing left unplaced
    stream->Close();
    workLength = stream->BytesWritten();
    return workLength + segments->Length();
  }

  void WriteContent(ContentStream& out, const CopyReport& report) {
    segments->WriteContent(*file, workLength, out, report);
    segments.reset();
    file.reset();
  }
};

PdfDocument::PdfDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
                         PdfLayout layout)
    : files_(files), page_(page), style_(style), layout_(std::move(layout)) {
  if (layout_.pageNames.empty()) {
    pages_.push_back(
        std::make_unique<PageContent>(files_, page_, style, std::string(), layout_.font));
  }
  for (const std::string& name : layout_.pageNames) {
    pages_.push_back(std::make_unique<PageContent>(files_, page_, style, name, layout_.font));
  }
}

PdfDocument::~PdfDocument() = default;

std::size_t PdfDocument::PageCount() const { return pages_.size(); }

Canvas& PdfDocument::Page(std::size_t index) { return *pages_.at(index)->canvas; }

ContentSegments* PdfDocument::Segments(std::size_t index) {
  return pages_.at(index)->segments.get();
}

Canvas* PdfDocument::AddPage(const std::string& name) {
  pages_.push_back(std::make_unique<PageContent>(files_, page_, style_, name, layout_.font));
  return pages_.back()->canvas.get();
}

std::vector<std::string> PdfDocument::Finish(const std::function<void()>& checkCancel) {
  std::vector<std::string> messages;
  for (const std::unique_ptr<PageContent>& content : pages_) content->Close();
  output_ = files_.CreateOutput();
  SaveFile& output = *output_;
  const CopyReport report = [&checkCancel](std::uint64_t) {
    if (checkCancel) checkCancel();
  };
  {
    ContentStream pdf(output);
    if (pages_.size() == 1 && layout_.pageNames.empty() && !layout_.compress &&
        layout_.font == nullptr) {
      WriteTemplateDocument(pdf, report, messages);
    } else {
      WriteComputedDocument(pdf, report);
    }
    pdf.Close();
  }
  pages_.clear();
  files_.Commit(output, checkCancel);
  return messages;
}

// The one-page document of the fixed template: the content's length is known before it is
// copied, and the objects all lie in the template, so their offsets are those of its lines.
void PdfDocument::WriteTemplateDocument(ContentStream& pdf, const CopyReport& report,
                                        std::vector<std::string>& messages) {
  PageContent& content = *pages_.front();
  const std::uint64_t contentLength = content.workLength + content.segments->Length();
  const std::string header = WritePdfHeader(page_, contentLength);
  const auto offsets = ObjectOffsets(header);
  pdf.WriteRaw(header);
  content.WriteContent(pdf, report);
  pdf.WriteLine("endstream");
  pdf.WriteLine("endobj");
  int entries = 0;
  const std::string trailer = WriteXrefTrailer(offsets, pdf.BytesWritten(), entries);
  if (entries != kObjectCount) messages.emplace_back(kMessageBadPdf);
  pdf.WriteRaw(trailer);
}

namespace {

// A PDF text string for an outline title: ASCII as a literal string (with its delimiters
// escaped), anything else as UTF-16BE with its byte order mark, in hex.
std::string OutlineTitle(std::string_view utf8) {
  bool ascii = true;
  for (const char c : utf8)
    ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  if (ascii) {
    std::string literal = "(";
    for (const char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') literal += '\\';
      literal += c;
    }
    return literal + ")";
  }
  std::string hex = "<FEFF";
  for (const char byte : Utf8ToUtf16Be(utf8)) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex + ">";
}

}  // namespace

// Any number of pages, each with its content stream (compressed or not) and, when the pages
// are named, an outline entry; the object numbers, offsets and lengths are worked out as the
// document is written. Objects: 1 catalog, 2 pages, 3 resources, 4..6 the font, 7 info,
// 8 outline root (named pages only); then for each page its page object, its content stream
// and the stream's length, and its outline entry (named pages only); last, with the font
// embedded, its three streams (the set of glyphs is known once every page is drawn).
void PdfDocument::WriteComputedDocument(ContentStream& pdf, const CopyReport& report) {
  const bool outline = !layout_.pageNames.empty();
  const int firstPage = outline ? 9 : 8;
  const int perPage = outline ? 4 : 3;
  const int pageCount = static_cast<int>(pages_.size());
  const int fontStreams = layout_.font != nullptr ? 3 : 0;
  const int objectCount = firstPage - 1 + perPage * pageCount + fontStreams;
  const auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
  const auto pageObject = [&](int page) { return firstPage + perPage * page; };
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(objectCount) + 1, 0);
  const auto begin = [&](int object) {
    offsets[static_cast<std::size_t>(object)] = pdf.BytesWritten();
    pdf.WriteLine(std::to_string(object) + " 0 obj");
  };

  pdf.WriteLine("%PDF-1.2");
  pdf.WriteLine("");
  begin(1);
  pdf.WriteLine("<<");
  pdf.WriteLine(" /Type /Catalog");
  pdf.WriteLine(" /Pages 2 0 R");
  if (outline) {
    pdf.WriteLine(" /Outlines 8 0 R");
    pdf.WriteLine(" /PageMode /UseOutlines");
  }
  pdf.WriteLine(">>");
  pdf.WriteLine("endobj");
  begin(2);
  pdf.WriteLine("<<");
  pdf.WriteLine(" /Type /Pages");
  std::string kids = " /Kids [";
  for (int page = 0; page < pageCount; ++page) {
    kids += ' ';
    kids += ref(pageObject(page));
  }
  pdf.WriteLine(kids + " ]");
  pdf.WriteLine(" /Count " + std::to_string(pageCount));
  pdf.WriteLine("/MediaBox [ 0 0 " + MediaBoxText(page_) + " ]");
  pdf.WriteLine(">>");
  pdf.WriteLine("endobj");
  begin(3);
  pdf.WriteLine("<<");
  pdf.WriteLine(" /ProcSet [ /PDF /Text ]");
  pdf.WriteLine(" /Font << /F1 4 0 R >>");
  pdf.WriteLine(">>");
  pdf.WriteLine("endobj");
  std::vector<PdfObjectText> embedded;
  if (layout_.font != nullptr) {
    embedded = EmbeddedFontObjects(layout_.font->CutSubset(), 4, objectCount - fontStreams + 1);
    for (std::size_t i = 0; i < 3; ++i) {
      offsets[static_cast<std::size_t>(embedded[i].number)] = pdf.BytesWritten();
      pdf.WriteRaw(embedded[i].text);
    }
  } else {
    std::string fonts;
    AppendFontObjects(fonts, 4);
    for (int object = 4; object <= 6; ++object) {
      offsets[static_cast<std::size_t>(object)] =
          pdf.BytesWritten() + fonts.find(std::to_string(object) + " 0 obj");
    }
    pdf.WriteRaw(fonts);
  }
  begin(7);
  pdf.WriteLine("<<");
  pdf.WriteLine(" /CreationDate ()");
  pdf.WriteLine(" /Title ()");
  pdf.WriteLine(" /Author ()");
  pdf.WriteLine(">>");
  pdf.WriteLine("endobj");
  if (outline) {
    begin(8);
    pdf.WriteLine("<<");
    pdf.WriteLine(" /Type /Outlines");
    pdf.WriteLine(" /First " + ref(pageObject(0) + 3));
    pdf.WriteLine(" /Last " + ref(pageObject(pageCount - 1) + 3));
    pdf.WriteLine(" /Count " + std::to_string(pageCount));
    pdf.WriteLine(">>");
    pdf.WriteLine("endobj");
  }

  for (int page = 0; page < pageCount; ++page) {
    PageContent& content = *pages_[static_cast<std::size_t>(page)];
    const int object = pageObject(page);
    begin(object);
    pdf.WriteLine("<<");
    pdf.WriteLine(" /Type /Page");
    pdf.WriteLine(" /Parent 2 0 R");
    pdf.WriteLine(" /Resources 3 0 R");
    pdf.WriteLine(" /Contents " + ref(object + 1));
    pdf.WriteLine(">>");
    pdf.WriteLine("endobj");
    begin(object + 1);
    pdf.WriteLine("<<");
    pdf.WriteLine("/Length " + ref(object + 2));
    if (layout_.compress) pdf.WriteLine("/Filter /FlateDecode");
    pdf.WriteLine(">>");
    pdf.WriteLine("stream");
    const std::uint64_t streamStart = pdf.BytesWritten();
    if (layout_.compress) {
      FlateSink flate(pdf, layout_.threads);
      {
        ContentStream raw(flate);
        content.WriteContent(raw, report);
        raw.Close();
      }
      flate.Finish();
    } else {
      content.WriteContent(pdf, report);
    }
    const std::uint64_t streamLength = pdf.BytesWritten() - streamStart;
    // The stream's data ends with its last byte; the line end before "endstream" is the
    // format's own (the content's lines all end in one anyway).
    if (layout_.compress) pdf.WriteLine("");
    pdf.WriteLine("endstream");
    pdf.WriteLine("endobj");
    begin(object + 2);
    pdf.WriteLine(std::to_string(streamLength));
    pdf.WriteLine("endobj");
    if (outline) {
      begin(object + 3);
      pdf.WriteLine("<<");
      pdf.WriteLine(" /Title " + OutlineTitle(content.name));
      pdf.WriteLine(" /Parent 8 0 R");
      if (page > 0) pdf.WriteLine(" /Prev " + ref(pageObject(page - 1) + 3));
      if (page + 1 < pageCount) pdf.WriteLine(" /Next " + ref(pageObject(page + 1) + 3));
      pdf.WriteLine(" /Dest [ " + ref(object) + " /Fit ]");
      pdf.WriteLine(">>");
      pdf.WriteLine("endobj");
    }
  }

  for (std::size_t i = 3; i < embedded.size(); ++i) {
    offsets[static_cast<std::size_t>(embedded[i].number)] = pdf.BytesWritten();
    pdf.WriteRaw(embedded[i].text);
  }

  const std::uint64_t xref = pdf.BytesWritten();
  pdf.WriteLine("xref");
  pdf.WriteLine("0 " + std::to_string(objectCount + 1));
  pdf.WriteLine("0000000000 65535 f");
  for (int object = 1; object <= objectCount; ++object) {
    pdf.WriteLine(XrefEntry(offsets[static_cast<std::size_t>(object)]));
  }
  pdf.WriteLine("trailer");
  pdf.WriteLine("<<");
  pdf.WriteLine(" /Root 1 0 R");
  pdf.WriteLine(" /Info 7 0 R");
  pdf.WriteLine(" /Size " + std::to_string(objectCount + 1));
  pdf.WriteLine(">>");
  pdf.WriteLine("startxref");
  pdf.WriteLine(std::to_string(xref));
  pdf.WriteLine("%%EOF");
}

}  // namespace laytint
