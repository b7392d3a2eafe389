/*
 * Turns the drawing seam's calls into the viewer's byte stream: each call first states net, colour
 * and width only where they differ from what the current group's stream last said (Stated), then
 * writes its operation code and points as varint differences into a BufferedSink. A canvas begun
 * with BeginSegment draws ahead of its place and records Patches, the bytes whose value depends on
 * the drawing before it. Append later copies that segment's flushed file into this canvas's sink,
 * dropping or rewriting just those bytes against this canvas's state, and takes over the state the
 * segment leaves. Groups are kept as start offsets, and Groups() derives their ends.
 */
#include "html/html_canvas.h"

#include <algorithm>
#include <cmath>

#include "util/errors.h"

namespace laytint {

namespace {

// The widths a PDF of the same page strokes with (see the SVG canvas, which keeps them too).
constexpr double kThinWidthPt = 0.1;
// StrokeWidth writes this, 20 hundredths, for every stroke when the style has no widths.
constexpr double kFirstWidthPt = 0.2;  // the width a page starts with ("0.20 w")

constexpr double kHundredthsPerPoint = 100;
// Bytes of a Colour operation: its code and the three components.
constexpr std::uint32_t kColourBytes = 4;
// Copies between work files go in pieces of this size, read through memory where the kernel
// cannot copy them.
constexpr std::uint64_t kCopyPiece = std::uint64_t{64} << 20;
// A fallback read takes at most this much of a copy piece at once, so its buffer stays small
// however large the piece.
constexpr std::size_t kReadPiece = std::size_t{256} * 1024;

std::uint8_t Component(double value) {
  const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<std::uint8_t>(std::lround(clamped * 255));
}

std::array<std::uint8_t, 3> Components(const Colour& colour) {
  return {Component(colour.red), Component(colour.green), Component(colour.blue)};
}

// Page points as whole hundredths: the coordinates are cut to them already, and every number
// written is within ±kMaxWrittenNumber, so the result fits with room to spare.
std::int64_t Hundredths(double points) { return std::llround(points * kHundredthsPerPoint); }

// Interleaves signs so small magnitudes of either sign give small codes: 2 becomes 4 and -2
// becomes 3; for -1 the shifted value ends in ...FE and the arithmetic shift by 63 gives all ones,
// so the XOR yields 1.
std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Seven bits at a time, lowest first, with the high bit set on every byte but the last: 300 is
// written as 0xAC 0x02.
void PutUnsigned(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// Counts the bytes PutUnsigned writes without writing them, as patch lengths need: 127 takes 1,
// 128 takes 2, 300 takes 2.
std::uint32_t UnsignedBytes(std::uint64_t value) {
  std::uint32_t bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

HtmlCanvas::HtmlCanvas(ByteSink& sink, const PageSetup& page, const CanvasStyle& style,
                       std::size_t flushBytes)
    : out_(sink, flushBytes), page_(page), style_(style) {}

HtmlCanvas::~HtmlCanvas() = default;

void HtmlCanvas::Flush() { out_.Flush(); }

void HtmlCanvas::Written() { out_.Gathered(); }

void HtmlCanvas::Signed(std::int64_t value) { PutUnsigned(out_.Buffer(), ZigZag(value)); }
void HtmlCanvas::Unsigned(std::uint64_t value) { PutUnsigned(out_.Buffer(), value); }

// Only a segment keeps patches; on the page's own canvas drawing is in order and nothing is
// rewritten later.
void HtmlCanvas::Note(Patch patch) {
  if (segment_) patches_.push_back(patch);
}

HtmlGroup& HtmlCanvas::Current() {
  // Drawing before any group is named belongs to the page's marks.
  if (groups_.empty()) BeginGroup(kPageMarksGroup);
  return groups_.back();
}

// The stored `end` fields are not kept up to date: each group ends where the next begins, and the
// last at the bytes drawn so far.
std::vector<HtmlGroup> HtmlCanvas::Groups() const {
  std::vector<HtmlGroup> groups = groups_;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i].end = i + 1 < groups.size() ? groups[i + 1].begin : BytesDrawn();
  }
  return groups;
}

void HtmlCanvas::BeginGroup(std::string_view group) {
  // A repeated name goes on with the current group and what it has stated; a new group starts with
  // nothing stated and no net, so a net must be begun after its group.
  if (!groups_.empty() && groups_.back().name == group) return;
  groups_.push_back(HtmlGroup{std::string(group), BytesDrawn(), BytesDrawn(), {}});
  stated_ = Stated{};
  net_ = 0;
}

void HtmlCanvas::BeginNet(double net) {
  // Only whole numbers from 1 to kLargestHtmlNet name a net: 7 stays 7, while 2.5, 0, -3 or 5e9
  // become 0, none.
  net_ = net >= 1 && net <= kLargestHtmlNet && net == std::floor(net)
             ? static_cast<std::uint32_t>(net)
             : 0;
}

// With the colour unknown, the first stroke or rectangle writes a placeholder Colour that Append
// fills in with the colour the page leaves.
void HtmlCanvas::BeginSegment() {
  segment_ = true;
  colourKnown_ = false;
}

// Both colour calls only record the colour; StateColour writes it when a stroke or rectangle needs
// it and it differs from what the group stated.
void HtmlCanvas::RestateColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void HtmlCanvas::SelectColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void HtmlCanvas::StateNet() {
  // Makes sure a group exists before stated_ is compared, since making the first group resets it.
  Current();
  if (stated_.net == net_) return;
  // Only the first net statement of a segment's first group can depend on the page; the patch
  // covers the code and the number, 1 + UnsignedBytes(net_) bytes, 2 for net 7.
  if (!stated_.net && groups_.size() == 1) {
    Note(Patch{Patch::Kind::Net, true, BytesDrawn(), 1 + UnsignedBytes(net_), net_});
  }
  Op(HtmlOp::Net);
  Unsigned(net_);
  stated_.net = net_;
}

void HtmlCanvas::StateColour() {
  const bool firstGroup = groups_.size() == 1;
  // With no colour given yet, one placeholder Colour 0 0 0 is written per group and marked Start;
  // Append writes the start colour there or drops it.
  if (!colourKnown_) {
    // A segment before its first colour: the colour the drawing before leaves, once known.
    if (stated_.colour == Stated::Colour::Start) return;
    Note(Patch{Patch::Kind::StartColour, firstGroup, BytesDrawn(), kColourBytes});
    Op(HtmlOp::Colour);
    out_.Buffer().append(3, '\0');
    stated_.colour = Stated::Colour::Start;
    return;
  }
  const std::array<std::uint8_t, 3> rgb = Components(colour_);
  if (stated_.colour == Stated::Colour::Known && stated_.rgb == rgb) return;
  // After a placeholder the real colour is noted so Append can drop it when it equals the start
  // colour; otherwise only the first statement in the first group depends on the page.
  if (stated_.colour == Stated::Colour::Start) {
    Note(Patch{Patch::Kind::ColourAfterStart, firstGroup, BytesDrawn(), kColourBytes, 0, 0, rgb});
  } else if (stated_.colour == Stated::Colour::Nothing && firstGroup) {
    Note(Patch{Patch::Kind::Colour, true, BytesDrawn(), kColourBytes, 0, 0, rgb});
  }
  Op(HtmlOp::Colour);
  for (const std::uint8_t c : rgb) out_.Buffer() += static_cast<char>(c);
  stated_.colour = Stated::Colour::Known;
  stated_.rgb = rgb;
}

void HtmlCanvas::StateWidth(std::int64_t width) {
  if (stated_.width == width) return;
  if (!stated_.width && groups_.size() == 1) {
    Note(Patch{Patch::Kind::Width, true, BytesDrawn(),
               1 + UnsignedBytes(static_cast<std::uint64_t>(width)), width});
  }
  Op(HtmlOp::Width);
  Unsigned(static_cast<std::uint64_t>(width));
  stated_.width = width;
}

void HtmlCanvas::FirstPoint(std::int64_t x, std::int64_t y) {
  const std::uint64_t dx = ZigZag(x - stated_.x);
  const std::uint64_t dy = ZigZag(y - stated_.y);
  // The first point of the first group is written from 0 0, while drawing in order writes it from
  // the page's last point, so its two numbers are noted with the absolute x and y, starting after
  // the operation code. From 0 0, x = 1000 and y = 500 code as 2000 and 1000, two bytes each:
  // length 4.
  if (!stated_.point && groups_.size() == 1) {
    Note(
        Patch{Patch::Kind::Point, true, BytesDrawn(), UnsignedBytes(dx) + UnsignedBytes(dy), x, y});
  }
  Unsigned(dx);
  Unsigned(dy);
  stated_.x = x;
  stated_.y = y;
  stated_.point = true;
}

// Without widths every stroke takes 0.2 pt (20); under kThinnestWidthPt it takes 0.1 pt (10); any
// other is rounded, 0.254 pt to 25.
std::int64_t HtmlCanvas::StrokeWidth(double widthPt) const {
  return Hundredths(!style_.widths               ? kFirstWidthPt
                    : widthPt < kThinnestWidthPt ? kThinWidthPt
                                                 : widthPt);
}

void HtmlCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  const PagePoint from = MapPoint(x1, y1, page_, style_.scale, style_.mirror);
  const PagePoint to = MapPoint(x2, y2, page_, style_.scale, style_.mirror);
  const double widthPt = StrokeWidthPt(width, style_.scale);
  // Everything is checked before anything is written, so a drawing left out states no net, colour
  // or width either.
  if (!Writable(from.x) || !Writable(from.y) || !Writable(to.x) || !Writable(to.y) ||
      !StrokeWidthWritable(widthPt, style_.widths)) {
    NoteLeftOut();
    return;
  }
  StateNet();
  StateColour();
  StateWidth(StrokeWidth(widthPt));
  const std::int64_t ax = Hundredths(from.x), ay = Hundredths(from.y);
  const std::int64_t bx = Hundredths(to.x), by = Hundredths(to.y);
  Op(HtmlOp::Line);
  FirstPoint(ax, ay);
  Signed(bx - ax);
  Signed(by - ay);
  stated_.x = bx;
  stated_.y = by;
  Written();
}

void HtmlCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  const CirclePoints circle = MapCircle(cx, cy, radius, page_, style_);
  // All five mapped points must be writable, although only the centre and the point above it are
  // written.
  for (int i = 0; i < 5; ++i) {
    if (!Writable(circle.x[i]) || !Writable(circle.y[i])) {
      NoteLeftOut();
      return;
    }
  }
  const double widthPt = StrokeWidthPt(width, style_.scale);
  if (!StrokeWidthWritable(widthPt, style_.widths)) {
    NoteLeftOut();
    return;
  }
  StateNet();
  StateColour();
  StateWidth(StrokeWidth(widthPt));
  const std::int64_t centreY = Hundredths(circle.y[0]);
  Op(HtmlOp::Circle);
  FirstPoint(Hundredths(circle.x[0]), centreY);
  // The radius as the page has it above the centre (the mirror turns only x).
  Signed(Hundredths(circle.y[2]) - centreY);
  Written();
}

void HtmlCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  if (!Writable(rect.left) || !Writable(rect.right) || !Writable(rect.top) ||
      !Writable(rect.bottom)) {
    NoteLeftOut();
    return;
  }
  StateNet();
  StateColour();
  const std::int64_t left = Hundredths(rect.left), bottom = Hundredths(rect.bottom);
  Op(HtmlOp::Rectangle);
  FirstPoint(left, bottom);
  Signed(Hundredths(rect.right) - left);
  Signed(Hundredths(rect.top) - bottom);
  Written();
}

void HtmlCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  for (const PagePoint& p : cornersPt) {
    if (!Writable(p.x) || !Writable(p.y)) {
      NoteLeftOut();
      return;
    }
  }
  StateNet();
  // The polygon carries its own colour, so the stated colour and width stay as they were.
  Op(HtmlOp::Polygon);
  // With no corners only the count and colour are written and the stated point stays.
  Unsigned(cornersPt.size());
  for (const std::uint8_t c : Components(fill)) out_.Buffer() += static_cast<char>(c);
  // Rounded to two decimals, as the PDF writes the corners.
  bool first = true;
  for (const PagePoint& p : cornersPt) {
    const std::int64_t x = Hundredths(p.x), y = Hundredths(p.y);
    if (first) {
      FirstPoint(x, y);
      first = false;
      continue;
    }
    Signed(x - stated_.x);
    Signed(y - stated_.y);
    stated_.x = x;
    stated_.y = y;
  }
  Written();
}

// Text has no writability check; a negative size is written as 0, and the string joins the group's
// list, matched to its operation by order.
void HtmlCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  StateNet();
  Op(HtmlOp::Text);
  FirstPoint(Hundredths(atPt.x), Hundredths(atPt.y));
  Unsigned(static_cast<std::uint64_t>(std::max<std::int64_t>(Hundredths(sizePt), 0)));
  Current().texts.emplace_back(text);
  Written();
}

void HtmlCanvas::Append(const HtmlCanvas& segment, SaveFile& file,
                        const std::function<void()>& checkCancel) {
  // The buffered bytes reach the sink before any of the segment's are passed through.
  Flush();
  // The file must hold exactly the segment's stream, or the patch offsets would not match it.
  if (file.Size() != segment.BytesDrawn()) throw WorkFileShortError(file.ShownName());
  // The page's canvas always knows its colour: the segment starts from it.
  const std::array<std::uint8_t, 3> start = Components(colour_);
  const bool continues = !segment.groups_.empty() && !groups_.empty() &&
                         groups_.back().name == segment.groups_.front().name;
  // What the page's stream has stated where the segment's first group goes on: what drawing
  // in order would have compared with.
  const Stated before = stated_;

  std::uint64_t from = 0;  // the segment's next byte to copy
  std::string piece;
  const auto write = [&](std::string_view bytes) { out_.WriteThrough(bytes); };
  // Tries the sink's copy of up to 64 MiB first; when it declines, reads at most 256 KiB, advances
  // by what was read and tries the copy again for the rest. A read of nothing means the file ended
  // early.
  const auto copyTo = [&](std::uint64_t until) {
    while (from < until) {
      if (checkCancel) checkCancel();
      const std::uint64_t count = std::min(until - from, kCopyPiece);
      if (out_.CopyThrough(file, from, count)) {
        from += count;
        continue;
      }
      piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, kReadPiece)));
      const std::size_t n = file.ReadAt(from, piece.data(), piece.size());
      if (n == 0) throw WorkFileShortError(file.ShownName());
      write(std::string_view(piece.data(), n));
      from += n;
    }
  };

  // Patches are in stream order, so one index walks them through every group.
  std::size_t next = 0;  // the next patch
  for (std::size_t k = 0; k < segment.groups_.size(); ++k) {
    const HtmlGroup& group = segment.groups_[k];
    const std::uint64_t end =
        k + 1 < segment.groups_.size() ? segment.groups_[k + 1].begin : segment.BytesDrawn();
    if (k == 0 && continues) {
      std::vector<std::string>& texts = groups_.back().texts;
      texts.insert(texts.end(), group.texts.begin(), group.texts.end());
    } else {
      groups_.push_back(HtmlGroup{group.name, BytesDrawn(), BytesDrawn(), group.texts});
    }
    for (; next < segment.patches_.size() && segment.patches_[next].at < end; ++next) {
      const Patch& patch = segment.patches_[next];
      // The state before the patch is the page's where the segment goes on its group, and a
      // new group's (nothing stated) elsewhere.
      const bool onPage = patch.firstGroup && continues;
      // The placeholder is redundant only where the page's continued group already states the
      // start colour.
      const bool colourAsStart =
          onPage && before.colour == Stated::Colour::Known && before.rgb == start;
      bool drop = false;
      std::string replacement;
      // Example: the page stated net 5 and the continued group opens with Net 5; that patch is
      // dropped and its 2 bytes skipped, as StateNet in order would have written nothing.
      switch (patch.kind) {
        case Patch::Kind::Net:
          drop = onPage && before.net && static_cast<std::int64_t>(*before.net) == patch.value;
          break;
        case Patch::Kind::Width:
          drop = onPage && before.width == patch.value;
          break;
        case Patch::Kind::Colour:
          drop = onPage && before.colour == Stated::Colour::Known && before.rgb == patch.rgb;
          break;
        case Patch::Kind::StartColour:
          drop = colourAsStart;
          replacement += static_cast<char>(HtmlOp::Colour);
          for (const std::uint8_t c : start) replacement += static_cast<char>(c);
          break;
        case Patch::Kind::ColourAfterStart:
          // Whether or not the placeholder stayed, the group has stated the start colour there, so
          // restating it goes.
          drop = patch.rgb == start;
          break;
        case Patch::Kind::Point:
          // In a new group the numbers written from 0 0 are already right and are copied
          // unchanged.
          if (onPage) {
            PutUnsigned(replacement, ZigZag(patch.value - before.x));
            PutUnsigned(replacement, ZigZag(patch.y - before.y));
          }
          break;
      }
      if (!drop && replacement.empty()) continue;
      copyTo(patch.at);
      if (!drop) write(replacement);
      // Copying resumes after the patched bytes, which were skipped or replaced.
      from = patch.at + patch.length;
    }
    copyTo(end);
  }

  if (!segment.groups_.empty()) {
    Stated after = segment.stated_;
    // The page's statements can still hold only when the segment's single group went on the page's
    // group; a later group started with nothing stated.
    if (segment.groups_.size() == 1 && continues) {
      // What the segment never stated stays as the page had it.
      if (!after.net) after.net = before.net;
      if (!after.width) after.width = before.width;
      if (after.colour == Stated::Colour::Nothing) {
        after.colour = before.colour;
        after.rgb = before.rgb;
      }
      if (!after.point) {
        after.x = before.x;
        after.y = before.y;
        after.point = before.point;
      }
    }
    // The placeholder now stands for the start colour in the page's stream.
    if (after.colour == Stated::Colour::Start) {
      after.colour = Stated::Colour::Known;
      after.rgb = start;
    }
    stated_ = after;
  }
  // A segment never given a colour keeps the page's, which is the start colour; either way the
  // colour is known from here on, and the net is the segment's last.
  if (segment.colourKnown_) colour_ = segment.colour_;
  colourKnown_ = true;
  net_ = segment.net_;
}

}  // namespace laytint
