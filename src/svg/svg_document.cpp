#include "svg/svg_document.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "draw/embedded_font.h"
#include "util/base64.h"
#include "util/errors.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// What a segment's canvas buffers before it writes to its file: many segments are drawn at once.
constexpr std::size_t kSegmentFlushBytes = std::size_t{64} * 1024;
constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;

// The style element of the subset of `font`'s glyphs drawn: a TrueType font as a data URL.
std::string FontFaceStyle(const EmbeddedFont& font) {
  const FontSubset subset = font.CutSubset();
  std::string style = "<style type=\"text/css\">@font-face { font-family: '";
  style += font.SvgFamily();
  style += "'; src: url(data:font/ttf;base64,";
  AppendBase64(style, subset.file);
  style += ") format('truetype'); }</style>\n";
  return style;
}

}  // namespace

// The segments of the page: each a canvas writing to a work file of its own, copied into the
// output when placed, the colour it starts in written where its elements carry the mark.
class SvgDocument::PageSegments final : public ContentSegments {
 public:
  PageSegments(SaveFiles& files, SaveFile& output, SvgCanvas& page, const PageSetup& setup,
               const CanvasStyle& style, EmbeddedFont* font)
      : files_(files), output_(output), page_(page), setup_(setup), style_(style), font_(font) {}

  Canvas& Add() override {
    Segment& segment = pending_.emplace_back();
    segment.file = files_.CreateWorkFile();
    segment.canvas =
        std::make_unique<SvgCanvas>(*segment.file, setup_, style_, kSegmentFlushBytes, font_);
    segment.canvas->CountLeftOutIn(page_.LeftOut());
    segment.canvas->BeginSegment();
    return *segment.canvas;
  }

  void Place(const std::function<void()>& checkCancel) override {
    page_.Flush();
    // The page's canvas always knows its colour.
    Colour colour = page_.EndColour(kBlackColour);
    for (Segment& segment : pending_) {
      segment.canvas->Flush();
      CopyIn(*segment.file, segment.canvas->BytesDrawn(), segment.canvas->MarkedBytes(), colour,
             checkCancel);
      colour = segment.canvas->EndColour(colour);
      // Done with: the segment's file goes at once, so that the save never holds two copies.
      segment.canvas.reset();
      segment.file.reset();
    }
    pending_.clear();
    page_.ContinueFrom(colour);
  }

 private:
  struct Segment {
    std::unique_ptr<SaveFile> file;
    std::unique_ptr<SvgCanvas> canvas;
  };

  // The `size` bytes of `file` into the output, `start` written for every mark in the first
  // `marked` of them.
  void CopyIn(SaveFile& file, std::uint64_t size, std::uint64_t marked, const Colour& start,
              const std::function<void()>& checkCancel) {
    if (file.Size() != size) throw WorkFileShortError(file.ShownName());
    const std::string startColour = SvgColour(start);
    std::string chunk;
    std::string out;
    std::uint64_t at = 0;
    while (at < marked) {
      if (checkCancel) checkCancel();
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(marked - at, kCopyChunk)));
      const std::size_t n = file.ReadAt(at, chunk.data(), chunk.size());
      if (n == 0) throw WorkFileShortError(file.ShownName());
      out.clear();
      std::string_view rest(chunk.data(), n);
      for (std::size_t mark = rest.find(SvgCanvas::kStartColourMark); mark != std::string_view::npos;
           mark = rest.find(SvgCanvas::kStartColourMark)) {
        out += rest.substr(0, mark);
        out += startColour;
        rest.remove_prefix(mark + 1);
      }
      out += rest;
      output_.Write(out);
      at += n;
    }
    while (at < size) {
      if (checkCancel) checkCancel();
      const std::uint64_t piece = std::min<std::uint64_t>(size - at, std::uint64_t{64} << 20);
      if (output_.CopyFrom(file, at, piece)) {
        at += piece;
        continue;
      }
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(piece, kCopyChunk)));
      const std::size_t n = file.ReadAt(at, chunk.data(), chunk.size());
      if (n == 0) throw WorkFileShortError(file.ShownName());
      output_.Write(std::string_view(chunk.data(), n));
      at += n;
    }
  }

  SaveFiles& files_;
  SaveFile& output_;
  SvgCanvas& page_;
  const PageSetup& setup_;
  CanvasStyle style_;
  EmbeddedFont* font_;
  std::vector<Segment> pending_;
};

SvgDocument::SvgDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
                         EmbeddedFont* font)
    : files_(files), font_(font), output_(files.CreateOutput()) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  AppendNumber(head, page.widthPt);
  head += "pt\" height=\"";
  AppendNumber(head, page.heightPt);
  head += "pt\" viewBox=\"0 0 ";
  AppendNumber(head, page.widthPt);
  head += ' ';
  AppendNumber(head, page.heightPt);
  head += "\">\n";
  head += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // y up, as on a PDF page; round caps and joins, as the PDF's prologue sets them.
  head += "<g transform=\"matrix(1 0 0 -1 0 ";
  AppendNumber(head, page.heightPt);
  head += ")\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  output_->Write(head);
  canvas_ =
      std::make_unique<SvgCanvas>(*output_, page, style, SvgCanvas::kDefaultFlushBytes, font_);
  segments_ = std::make_unique<PageSegments>(files_, *output_, *canvas_, page, style, font_);
}

SvgDocument::~SvgDocument() = default;

ContentSegments* SvgDocument::Segments(std::size_t) { return segments_.get(); }

std::vector<std::string> SvgDocument::Finish(const std::function<void()>& checkCancel) {
  segments_->Place(checkCancel);  // any the drawing left unplaced
  canvas_->Flush();
  output_->Write("</g>\n");
  // A style sheet applies to the whole document wherever it stands: the face can follow the
  // text, whose glyphs are known only now.
  if (font_ != nullptr) output_->Write(FontFaceStyle(*font_));
  output_->Write("</svg>\n");
  files_.Commit(*output_, checkCancel);
  return {};
}

}  // namespace laytint
