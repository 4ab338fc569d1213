#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "folvane/ui/desktop.h"

namespace qynui {
namespace {

constexpr KvReal kWindowRadius = 6;
constexpr KvReal kTipWidth = 260;
constexpr KvPoint kTipPadding{8, 4};
constexpr TextStyle kTipStyle{.color = theme::kField};

/// The least area on whole pixels that holds `area`. Both in units.
KvRect OnWholePixels(const KvRect& area, KvReal scale) {
  // So that a unit that is a whole number of pixels stays on its pixel, whatever the rounding of the division.
  constexpr KvReal kSlack = 1e-6;
  return {std::floor(area.left * scale + kSlack) / scale, std::floor(area.top * scale + kSlack) / scale,
          std::ceil(area.right * scale - kSlack) / scale, std::ceil(area.bottom * scale - kSlack) / scale};
}

/// `origin` is where the parent's coordinates start, in the desktop's. A node paints the pixels that it touches, as it
/// would on a screen whose clipping knows only whole pixels.
void PaintTree(UI_Node& node, Painter& painter, KvPoint origin, KvReal scale) {
  const KvRect& frame = node.UI_GetLocalRectF();
  const auto saved = painter.Save();
  painter.Clip(OnWholePixels(frame.MovedBy(origin), scale).MovedBy(-origin));
  painter.Translate(frame.Origin());
  node.UI_GetHost() ? node.UI_GetHost()->DrawNode(painter) : node.UI_Draw(painter);

  const KvRect clip = painter.GetClip();
  for (const NodePtr& child : node.UI_GetChildren()) {
    if (child->UI_GetLocalRectF().Intersects(clip) && child->UI_IsShown())
      PaintTree(*child, painter, origin + frame.Origin(), scale);
  }
}

/// Rings that fade outwards, so that nothing is painted under the window itself.
void PaintShadow(const KvRect& frame, Painter& painter) {
  constexpr KvReal kDarkest = 0.075;
  constexpr KvReal kDrop = 2;
  constexpr KvReal kRing = 2;
  for (KvReal distance = 0; distance + kDrop <= kShadowWidth; distance += kRing) {
    const KvReal fade = 1 - distance / kShadowWidth;
    const KvRect ring = frame.Inset(-distance, -distance).MovedBy({0, kDrop});
    painter.StrokeRect(ring, {.alpha = kDarkest * fade * fade * fade * 2}, kWindowRadius / 2 + distance, kRing);
  }
}

void PaintWindow(UI_Window& window, Painter& painter, KvReal scale) {
  const KvRect& frame = window.UI_GetLocalRectF();
  if (!frame.Inset(-kShadowWidth, -kShadowWidth).Intersects(painter.GetClip())) return;
  if (frame.Intersection(painter.GetClip()) != painter.GetClip()) PaintShadow(frame, painter);
  painter.FillRect(frame, theme::kField);
  PaintTree(window, painter, {}, scale);
  painter.StrokeRect(frame, theme::kBorder);
}

}  // namespace

KvRect Desktop::ToPixels(const KvRect& area) const {
  constexpr KvReal kSlack = 1e-6;
  return {std::floor(area.left * scale_ + kSlack), std::floor(area.top * scale_ + kSlack),
          std::ceil(area.right * scale_ - kSlack), std::ceil(area.bottom * scale_ - kSlack)};
}

void Desktop::UI_SizeChanged(const KvRect& frame) {
  const KvRect pixels = ToPixels(frame);
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(pixels.Width()),
                                            static_cast<int>(pixels.Height())),
                 cairo_surface_destroy);
  cairo_surface_set_device_scale(surface_.get(), scale_, scale_);
  damage_ = frame;
  WindowsFollowSize();
}

KvRect Desktop::Paint() {
  const KvRect wanted = std::exchange(damage_, {}).Intersection(UI_GetBounds());
  if (wanted.IsEmpty()) return {};
  const KvRect area = OnWholePixels(wanted, scale_);

  const std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(Surface()), cairo_destroy);
  Painter painter(context.get());
  painter.Clip(area);

  // What lies under a window that covers the whole area cannot be seen.
  const auto layers = UI_GetChildren();
  const auto covering = std::find_if(layers.rbegin(), layers.rend(), [&](const NodePtr& layer) {
    return layer->UI_GetLocalRectF().Intersection(area) == area;
  });
  for (const NodePtr& layer :
       std::vector(covering == layers.rend() ? layers.begin() : covering.base() - 1, layers.end())) {
    auto* window = dynamic_cast<UI_Window*>(layer.get());
    window ? PaintWindow(*window, painter, scale_) : PaintTree(*layer, painter, {}, scale_);
  }
  PaintTip(painter);
  cairo_surface_flush(Surface());
  return area;
}

void Desktop::ShowTip() {
  // The pointer rested, but what lies under it may have changed meanwhile, as when a list fills its rows again: the
  // tip is for what is there now, after a wait of its own.
  if (UpdateHover()) return;
  for (const UI_Node* node = Hovered(); node && node->UI_IsVisible() && tip_.IsEmpty(); node = node->UI_GetParent()) {
    tip_ = (node->UI_GetHost() ? node->UI_GetHost()->GetTip() : node->UI_GetToolTip()).Translated();
  }
  if (tip_.IsEmpty()) return;

  const auto lines = WrapText(tip_, kTipWidth, kTipStyle);
  KvReal width = 0;
  for (const KvString& line : lines) width = std::max(width, std::ceil(MeasureText(line, kTipStyle)));
  const KvPoint size = KvPoint{width, lines.size() * theme::kLineHeight} + kTipPadding + kTipPadding;
  constexpr KvReal kPointerSize = 16;
  tipRect_ = UI_Window::PlaceNear(KvRect::At(std::round(pointer_.x), std::round(pointer_.y), 0, kPointerSize), size);
  AddDamage(tipRect_);
}

void Desktop::HideTip() {
  tipTimer_.Stop();
  if (!std::exchange(tip_, {}).IsEmpty()) AddDamage(tipRect_);
}

void Desktop::PaintTip(Painter& painter) const {
  if (tip_.IsEmpty()) return;
  painter.FillRect(tipRect_, theme::kText, theme::kCornerRadius);
  KvRect row = KvRect::At(tipRect_.Origin() + kTipPadding, {kTipWidth, theme::kLineHeight});
  for (const KvString& line : WrapText(tip_, kTipWidth, kTipStyle)) {
    painter.DrawText(line, row, kTipStyle);
    row = row.MovedBy({0, theme::kLineHeight});
  }
}

}  // namespace qynui
