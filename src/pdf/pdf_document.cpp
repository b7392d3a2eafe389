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

#include "pdf/content_stream.h"
#include "pdf/pdf_canvas.h"
#include "draw/save_files.h"
#include "util/errors.h"
#include "util/messages.h"

namespace laytint {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;
constexpr int kObjectCount = 9;
constexpr std::string_view kCrLf = "\r\n";

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += kCrLf;
}

// Lines 1..102 of the document, up to and including "stream", as text.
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
           "3 0 obj % base font",
           "<<",
           " /Type /Font",
           " /Subtype /Type0",
           " /BaseFont /#82#6C#82#72#96#BE#92#A9",  // ＭＳ明朝 in CP932 bytes
           " /DescendantFonts [ 4 0 R ]",
           " /Encoding /90ms-RKSJ-H",
           ">>",
           "endobj",
           "",
           "4 0 obj % descendent font",
           "<<",
           " /Type /Font",
           " /Subtype /CIDFontType2",
           " /BaseFont /#82#6C#82#72#96#BE#92#A9",
           " /WinCharSet 128",
           " /FontDescriptor 5 0 R",
           " /CIDSystemInfo",
           " <<",
           "  /Registry(Adobe)",
           "  /Ordering(Japan1)",
           "  /Supplement 2",
           " >>",
           " /DW 1000",
           " /W [",
           "  231 389 500",
           "  631 631 500",
           " ]",
           ">>",
           "endobj",
           "",
           "5 0 obj % font metric information",
           "<<",
           " /Type /FontDescriptor",
           " /BaseFont /#82#6C#82#72#96#BE#92#A9",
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
           "",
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
  AppendLine(h, "/MediaBox [ 0 0 " + page.MediaBoxSize + " ]");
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
    char digits[32];
    std::snprintf(digits, sizeof digits, "%010llu 00000 n",
                  static_cast<unsigned long long>(offsets[k]));
    AppendLine(entryText, digits);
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

// Called as the output's bytes are written (`written` so far); throws to cancel.
using CopyReport = std::function<void(std::uint64_t written)>;

// A work file read back from its start through the descriptor it was written with, copied to
// the output piece by piece.
class WorkFileSource {
 public:
  WorkFileSource(SaveFile& file, const CopyReport& checkCancel)
      : file_(file),
        checkCancel_(checkCancel),
        chunk_(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() + 1, kCopyChunk))),
        buffer_(new char[chunk_]) {}

  // The next `count` bytes go to `out`. /Length was worked out from the sizes written: a file
  // that holds fewer bytes would make a broken page.
  void CopyTo(ContentStream& out, std::uint64_t count) {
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
  std::size_t chunk_;  // the file's size (and one byte for the end), at most kCopyChunk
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

class SegmentsOfSave final : public ContentSegments {
 public:
  SegmentsOfSave(SaveFiles& files, ContentStream& mainStream, PdfCanvas& main,
                 const PageSetup& page, const CanvasStyle& style)
      : files_(files), mainStream_(mainStream), main_(main), page_(page), style_(style) {}

  Canvas& Add() override {
    auto segment = std::make_unique<Segment>();
    segment->file = files_.CreateWorkFile();
    segment->stream = std::make_unique<ContentStream>(*segment->file);
    segment->canvas = std::make_unique<PdfCanvas>(*segment->stream, page_, style_);
    segment->canvas->CountLeftOutIn(main_.LeftOut());
    segment->canvas->BeginSegment();
    Canvas& canvas = *segment->canvas;
    pending_.push_back(std::move(segment));
    return canvas;
  }

  void Place() override {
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

  // The content: work file A (`workSize` bytes) with the placed segments at their places.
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
    std::uint64_t at;  // offset in work file A
    std::vector<std::unique_ptr<Segment>> segments;
  };

  SaveFiles& files_;
  ContentStream& mainStream_;
  PdfCanvas& main_;
  const PageSetup& page_;
  CanvasStyle style_;
  std::vector<std::unique_ptr<Segment>> pending_;
  std::vector<Placement> placed_;
  std::uint64_t length_ = 0;
};

PdfDocument::PdfDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style)
    : files_(files), page_(page), content_(files.CreateWorkFile()) {
  stream_ = std::make_unique<ContentStream>(*content_);
  canvas_ = std::make_unique<PdfCanvas>(*stream_, page_, style);
  canvas_->BeginContent();
  // Segment files are made by the same files as work file A.
  segments_ = std::make_unique<SegmentsOfSave>(files_, *stream_, *canvas_, page_, style);
}

PdfDocument::~PdfDocument() = default;

Canvas& PdfDocument::Page() { return *canvas_; }

ContentSegments* PdfDocument::Segments() { return segments_.get(); }

std::vector<std::string> PdfDocument::Finish(const std::function<void()>& checkCancel) {
  std::vector<std::string> messages;
  segments_->Place();  // any the drawing left unplaced
  stream_->Close();
  const std::uint64_t workLength = stream_->BytesWritten();
  const std::uint64_t contentLength = workLength + segments_->Length();

  // The final file: the template around the content, then the cross-reference table. The
  // objects all lie in the template, so their offsets are those of the template's lines.
  std::unique_ptr<SaveFile> output = files_.CreateOutput();
  const CopyReport report = [&checkCancel](std::uint64_t) {
    if (checkCancel) checkCancel();
  };
  {
    ContentStream pdf(*output);
    const std::string header = WritePdfHeader(page_, contentLength);
    const auto offsets = ObjectOffsets(header);
    pdf.WriteRaw(header);
    segments_->WriteContent(*content_, workLength, pdf, report);
    pdf.WriteLine("endstream");
    pdf.WriteLine("endobj");
    int entries = 0;
    const std::string trailer = WriteXrefTrailer(offsets, pdf.BytesWritten(), entries);
    if (entries != kObjectCount) messages.emplace_back(kMessageBadPdf);
    pdf.WriteRaw(trailer);
    pdf.Close();
  }
  content_.reset();
  files_.Commit(*output, checkCancel);
  return messages;
}

}  // namespace laytint
