#include "pdf/save_pdf.h"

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

#include "app/design_path.h"
#include "design/line_reader.h"
#include "pdf/content_stream.h"
#include "pdf/pdf_canvas.h"
#include "pdf/title_block.h"
#include "util/errors.h"
#include "util/messages.h"

namespace laytint {

namespace {

constexpr int kWorkFileNumbers = 50;  // FLNAME_GEN tries stem1 .. stem50
constexpr const char* kContentStem = "WORKPDFABC_A";
constexpr int kCreateAttempts = 8;  // another save may take a free name between test and create
constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;
constexpr int kObjectCount = 9;
constexpr std::string_view kCrLf = "\r\n";

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates `path` exclusively; returns 0 or the errno of the failure.
int CreateExclusive(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// A file of the save that is removed again unless the save completes.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Takes over `path`, which the caller has just created.
  void Adopt(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }
  ContentStream& Open() {
    stream_ = std::make_unique<ContentStream>(path_, true);
    return *stream_;
  }
  ContentStream& Stream() { return *stream_; }
  // The file stays (it was renamed, or its removal is done by the caller).
  void Release() {
    stream_.reset();
    path_.clear();
  }
  void Discard() noexcept {
    stream_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::string path_;
  std::unique_ptr<ContentStream> stream_;
};

// Work file A in the design's folder under a free FLNAME_GEN name, created exclusively so
// that two saves in one folder never share a work file.
void CreateWorkFile(const std::string& folder, TemporaryFile& file) {
  std::string path;
  int error = EEXIST;
  for (int attempt = 0; attempt < kCreateAttempts && error == EEXIST; ++attempt) {
    path = folder + FLNAME_GEN(folder, kContentStem);
    error = CreateExclusive(path);
  }
  if (error != 0) ThrowFileError("cannot create work file", path, error);
  file.Adopt(path);
}

// The output is first written beside its target under a name of its own.
void CreateOutputTemporary(const std::string& outputPath, TemporaryFile& file) {
  const std::string stem = outputPath + ".laytint-" + std::to_string(::getpid()) + "-";
  int error = EEXIST;
  for (int n = 1; n <= kWorkFileNumbers && error == EEXIST; ++n) {
    std::string path = stem + std::to_string(n) + ".tmp";
    error = CreateExclusive(path);
    if (error == 0) {
      file.Adopt(std::move(path));
      return;
    }
  }
  // Name the file the operator asked for: the temporary name means nothing to them.
  ThrowFileError("cannot create", outputPath, error);
}

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += kCrLf;
}

// Lines 1..102 of the document, up to and including "stream".
std::string PdfHeader(const PageSetup& page, std::uint64_t contentLength) {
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

std::string XrefTrailer(const std::array<std::uint64_t, kObjectCount + 1>& offsets,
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

// A work file read from its start, copied to the output piece by piece.
class WorkFileSource {
 public:
  explicit WorkFileSource(const std::string& path) : path_(path), buffer_(new char[kCopyChunk]) {
    do {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) ThrowFileError("cannot open work file", path_, errno);
  }
  ~WorkFileSource() { ::close(fd_); }
  WorkFileSource(const WorkFileSource&) = delete;
  WorkFileSource& operator=(const WorkFileSource&) = delete;

  // The next `count` bytes go to `out`. /Length was worked out from the sizes written: a file
  // that holds fewer bytes would make a broken page.
  void CopyTo(ContentStream& out, std::uint64_t count) {
    while (count > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyChunk));
      const std::size_t n = Read(want);
      if (n == 0) ThrowFileError("cannot read work file", path_, EIO);
      out.WriteRaw(std::string_view(buffer_.get(), n));
      count -= n;
    }
  }
  // Nothing may follow the bytes copied.
  void ExpectEnd() {
    if (Read(1) != 0) ThrowFileError("cannot read work file", path_, EIO);
  }

 private:
  std::size_t Read(std::size_t want) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.get(), want);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowFileError("cannot read work file", path_, errno);
    }
  }

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
};

// One segment of drawing done ahead of its place.
struct Segment {
  TemporaryFile file;
  std::unique_ptr<PdfCanvas> canvas;  // while it is drawn
  std::uint64_t size = 0;             // bytes in its file
  std::uint64_t length = 0;           // bytes with its settled start-dependent lines
  std::vector<StartDependentLine> lines;
  DrawingState start;
};

class SegmentsOfSave final : public ContentSegments {
 public:
  // Segment files are named `stem` followed by a number.
  SegmentsOfSave(std::string stem, ContentStream& mainStream, PdfCanvas& main,
                 const PageSetup& page, const PlotSettings& settings)
      : stem_(std::move(stem)),
        mainStream_(mainStream),
        main_(main),
        page_(page),
        settings_(settings) {}

  Canvas& Add() override {
    auto segment = std::make_unique<Segment>();
    std::string path;
    int error = EEXIST;
    for (int attempt = 0; attempt < kSegmentNameAttempts && error == EEXIST; ++attempt) {
      path = stem_ + std::to_string(nextNumber_++);
      error = CreateExclusive(path);
    }
    if (error != 0) ThrowFileError("cannot create work file", path, error);
    segment->file.Adopt(path);
    segment->canvas = std::make_unique<PdfCanvas>(segment->file.Open(), page_, settings_);
    segment->canvas->BeginSegment();
    Canvas& canvas = *segment->canvas;
    pending_.push_back(std::move(segment));
    return canvas;
  }

  void Place() override {
    if (pending_.empty()) return;
    DrawingState state = main_.EndState(DrawingState{});
    for (const std::unique_ptr<Segment>& segment : pending_) {
      ContentStream& stream = segment->file.Stream();
      stream.Close();
      segment->size = stream.BytesWritten();
      segment->lines = segment->canvas->StartDependentLines();
      segment->start = state;
      segment->length = segment->size;
      for (const StartDependentLine& line : segment->lines) {
        segment->length += ResolveStartDependentLine(line, state).size();
      }
      state = segment->canvas->EndState(state);
      segment->canvas.reset();
      length_ += segment->length;
    }
    placed_.push_back(Placement{mainStream_.BytesWritten(), std::move(pending_)});
    pending_.clear();
    main_.ContinueFrom(state);
  }

  // Bytes of the segments placed.
  std::uint64_t Length() const { return length_; }

  // The content: work file A (`workSize` bytes) with the placed segments at their places.
  void WriteContent(const std::string& workPath, std::uint64_t workSize, ContentStream& out) {
    WorkFileSource work(workPath);
    std::uint64_t copied = 0;
    for (Placement& placement : placed_) {
      work.CopyTo(out, placement.at - copied);
      copied = placement.at;
      for (std::unique_ptr<Segment>& segment : placement.segments) {
        WorkFileSource source(segment->file.Path());
        std::uint64_t at = 0;
        for (const StartDependentLine& line : segment->lines) {
          source.CopyTo(out, line.offset - at);
          at = line.offset;
          out.WriteRaw(ResolveStartDependentLine(line, segment->start));
        }
        source.CopyTo(out, segment->size - at);
        source.ExpectEnd();
        // Done with: the segment's file goes at once, so that the save never holds two copies.
        segment->file.Discard();
      }
    }
    work.CopyTo(out, workSize - copied);
    work.ExpectEnd();
  }

 private:
  static constexpr int kSegmentNameAttempts = 1000;

  struct Placement {
    std::uint64_t at;  // offset in work file A
    std::vector<std::unique_ptr<Segment>> segments;
  };

  std::string stem_;
  ContentStream& mainStream_;
  PdfCanvas& main_;
  const PageSetup& page_;
  const PlotSettings& settings_;
  int nextNumber_ = 1;
  std::vector<std::unique_ptr<Segment>> pending_;
  std::vector<Placement> placed_;
  std::uint64_t length_ = 0;
};

// The temporary name means nothing to the operator: a message about it names the output.
std::string NameTheOutput(std::string message, const std::string& temporary,
                          const std::string& outputPath) {
  const std::string quoted = "'" + temporary + "'";
  if (const std::size_t at = message.find(quoted); at != std::string::npos) {
    message.replace(at, quoted.size(), "'" + outputPath + "'");
  }
  return message;
}

// The data must be on disk before the name points at it.
void SyncFile(const std::string& path, const std::string& shownPath) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError("cannot write", shownPath, errno);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int error = errno;
    ::close(fd);
    ThrowFileError("cannot write", shownPath, error);
  }
  ::close(fd);
}

}  // namespace

std::string FLNAME_GEN(const std::string& folder, const std::string& stem) {
  for (int n = 1; n <= kWorkFileNumbers; ++n) {
    std::string name = stem + std::to_string(n);
    if (!FileExists(folder + name)) return name;
  }
  return stem;
}

SaveOutcome SavePdf(const SaveJob& job, const SaveBody& body) {
  SaveOutcome outcome;
  PlotSettings settings = job.settings;
  TakeSaveSettings(job.ticks, settings);
  if (settings.LayerList.empty()) {
    outcome.messages.emplace_back(kMessageNoLayer);
    return outcome;
  }
  // The save's own copy of the suffix: it names the file and goes into the title block.
  const std::string suffix = settings.FILEMEI;
  const PageSetup page = SetUpPage(job.design.extents, settings.BAIRITU);
  outcome.outputPath =
      job.outputPath.empty() ? OutputPdfPath(job.design.path, suffix) : job.outputPath;

  // A design that cannot be read fails the save before any file is made.
  { LineReader probe(job.design.path.DesignPath); }

  TemporaryFile content;
  CreateWorkFile(job.design.path.DesignFolder, content);
  std::unique_ptr<SegmentsOfSave> segments;
  std::uint64_t workLength = 0;
  {
    ContentStream& stream = content.Open();
    PdfCanvas canvas(stream, page, settings);
    canvas.BeginContent();
    // Segment files are named after work file A, which no other save shares.
    segments = std::make_unique<SegmentsOfSave>(content.Path() + "_", stream, canvas, page,
                                                settings);
    SaveBodyContext context{job.design, settings,     page, canvas,
                            job.progress, job.drawInOrder ? nullptr : segments.get()};
    if (body) body(context);
    segments->Place();  // any the body left unplaced
    if (settings.OBOE == 1) {
      WriteTitleBlock(canvas, suffix, settings.OPT2, settings.BAIRITU, page.paperLabel);
    }
    stream.Close();
    workLength = stream.BytesWritten();
  }
  const std::uint64_t contentLength = workLength + segments->Length();

  // The final file: the template around the content, then the cross-reference table. The
  // objects all lie in the template, so their offsets are those of the template's lines.
  TemporaryFile output;
  CreateOutputTemporary(outcome.outputPath, output);
  try {
    ContentStream& pdf = output.Open();
    const std::string header = PdfHeader(page, contentLength);
    const auto offsets = ObjectOffsets(header);
    pdf.WriteRaw(header);
    segments->WriteContent(content.Path(), workLength, pdf);
    pdf.WriteLine("endstream");
    pdf.WriteLine("endobj");
    int entries = 0;
    const std::string trailer = XrefTrailer(offsets, pdf.BytesWritten(), entries);
    if (entries != kObjectCount) outcome.messages.emplace_back(kMessageBadPdf);
    pdf.WriteRaw(trailer);
    pdf.Close();
  } catch (const LaytintError& error) {
    throw LaytintError(NameTheOutput(error.what(), output.Path(), outcome.outputPath));
  }
  content.Discard();
  SyncFile(output.Path(), outcome.outputPath);
  if (::rename(output.Path().c_str(), outcome.outputPath.c_str()) != 0) {
    ThrowFileError("cannot write", outcome.outputPath, errno);
  }
  output.Release();
  outcome.written = true;
  return outcome;
}

}  // namespace laytint
