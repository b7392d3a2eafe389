#include "diff/class_canvas.h"

namespace laytint {

namespace {

// What `elementClass` has of the four.
template <typename T>
const T& OfClass(ElementClass elementClass, const T& unchanged, const T& removed, const T& added,
                 const T& reassigned) {
  switch (elementClass) {
    case ElementClass::Removed:
      return removed;
    case ElementClass::Added:
      return added;
    case ElementClass::Reassigned:
      return reassigned;
    case ElementClass::Unchanged:
      break;
  }
  return unchanged;
}

}  // namespace

const Colour& DiffPalette::Of(ElementClass elementClass) const {
  return OfClass(elementClass, unchanged, removed, added, reassigned);
}

DiffPalette StandardDiffPalette() {
  return {Colour{0.8, 0.8, 0.8}, Colour{1, 0, 0}, Colour{0, 0.6, 0}, Colour{0.6, 0, 0.8}};
}

DiffPalette ColourBlindDiffPalette() {
  // From the Okabe-Ito set.
  return {Colour{0.8, 0.8, 0.8}, Colour{0.9, 0.6, 0}, Colour{0, 0.45, 0.7},
          Colour{0.8, 0.47, 0.65}};
}

Canvas* ClassTargets::Of(ElementClass elementClass) const {
  return OfClass(elementClass, unchanged, removed, added, reassigned);
}

ClassTargets ClassTargets::OneSide(Canvas& page, bool oldSide) {
  if (oldSide) return ClassTargets{nullptr, &page, nullptr, nullptr};
  return ClassTargets{&page, nullptr, &page, &page};
}

ClassCanvas::ClassCanvas(const ClassTargets& targets, ElementClassifier& classifier,
                         const DiffPalette& palette, bool oldSide, const DesignOffset& offset)
    : targets_(targets),
      classifier_(classifier),
      palette_(palette),
      oldSide_(oldSide),
      dx_(oldSide ? static_cast<double>(offset.dx) : 0),
      dy_(oldSide ? static_cast<double>(offset.dy) : 0) {}

void ClassCanvas::BeginRecord() {
  ElementCanvas::BeginRecord();
  held_.clear();
  net_ = 0;
}

void ClassCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  ElementCanvas::DrawLine(width, x1, y1, x2, y2);
  held_.push_back(Held{HeldKind::Line, {width, x1, y1, x2, y2}});
}

void ClassCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  ElementCanvas::DrawCircle(width, cx, cy, radius);
  held_.push_back(Held{HeldKind::Circle, {width, cx, cy, radius, 0}});
}

void ClassCanvas::FillRectangle(double cx, double cy, double width, double height) {
  ElementCanvas::FillRectangle(cx, cy, width, height);
  held_.push_back(Held{HeldKind::Rectangle, {cx, cy, width, height, 0}});
}

void ClassCanvas::EndRecord(std::uint32_t pass, RecordNet& net) {
  // A record left out of the comparison is left out of its drawing alike.
  if (held_.empty() || RecordLeftOut()) return;
  const DrawnShape drawn = Shape();
  const ElementClass elementClass =
      classifier_.Classify(pass, drawn.shape, drawn.x, drawn.y, net.Key());
  Canvas* const target = targets_.Of(elementClass);
  if (target == nullptr) return;
  Canvas& page = *target;
  if (!oldSide_) page.BeginNet(net_);
  page.SelectColour(palette_.Of(elementClass));
  for (const Held& held : held_) {
    const double* v = held.values;
    switch (held.kind) {
      case HeldKind::Line:
        page.DrawLine(v[0], v[1] + dx_, v[2] + dy_, v[3] + dx_, v[4] + dy_);
        break;
      case HeldKind::Circle:
        page.DrawCircle(v[0], v[1] + dx_, v[2] + dy_, v[3]);
        break;
      case HeldKind::Rectangle:
        page.FillRectangle(v[0] + dx_, v[1] + dy_, v[2], v[3]);
        break;
    }
  }
}

}  // namespace laytint
