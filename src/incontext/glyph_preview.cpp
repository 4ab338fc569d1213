/*
 * Draws the glyph preview in a row of the OpenType menu. QY_Draw fills the background and picks an
 * ink to suit it, then DrawPreview gets the positions from LayOutPreview, which is handed
 * AdvanceInPreview to measure with. The font is looked up at the text index of each glyph, so one
 * preview can mix fonts. EllipsisGlyphs chooses what is drawn where the layout puts an ellipsis.
 */
#include "folvane/text/glyph_utils.h"
#include "folvane/widgets/views.h"
#include "menu_model.h"
#include "plugin/factory.h"
#include "preview_layout.h"

namespace {

constexpr KvReal kFittingBox = 23;
constexpr KvPoint kGlyphAreaInset{0.25, 0.5};
// Just under a half, so a grey of exactly 0.5 counts as light.
constexpr KvReal kDarkBelow = 0.49999999;

// Changed glyphs get the stronger contrast: darker than the rest on a light background, lighter
// than the rest on a dark one.
struct Ink {
  KvColor changed;
  KvColor unchanged;
};

constexpr KvColor Grey(KvReal level) { return {level, level, level}; }
constexpr Ink kInkOnLight{Grey(0.102), Grey(0.4)};
constexpr Ink kInkOnDark{Grey(0.702), Grey(0.502)};

/// None where the font is missing.
std::optional<FittedFont> FittedFontAt(const ITextModel& story, TextIndex index) {
  const AttributeRun run = story.GetRunAt(index);
  const FontPtr face = QueryFaceOf(run);
  if (!face) return std::nullopt;
  FittedFont fitted = UtilsBoss::QueryUtils<IGlyphUtils>()->FitFont(face, kFittingBox);
  // FitFont is given the face alone, so the axes of the run are filled in afterwards.
  if (face->GetInfo().variable) fitted.instance.axes = run[attr::kDesignAxes];
  return fitted;
}

/// The glyph of the space also stands in for invisible characters, which take no room.
std::optional<KvReal> AdvanceInPreview(const ITextModel& story, const GlyphEntry& glyph) {
  const auto fitted = FittedFontAt(story, glyph.textIndex);
  // The index test also keeps the text lookup below in range.
  if (!fitted || glyph.glyphID <= kMissingGlyph || glyph.textIndex >= story.TotalLength()) return std::nullopt;
  const std::vector glyphs{glyph.glyphID};
  if (glyphs == fitted->instance.font->GetGlyphIDs(U" ") && story.GetText()[glyph.textIndex] != U' ')
    return std::nullopt;
  return qynui::MeasureGlyphs(glyphs, fitted->instance);
}

}  // namespace

std::vector<GlyphID> EllipsisGlyphs(const IKvFont& face) {
  constexpr std::size_t kFullStops = 3;
  const auto has = [](const std::vector<GlyphID>& glyphs) { return !glyphs.empty() && glyphs[0] > kMissingGlyph; };
  // Falls back to three full stops where the font has no ellipsis glyph, and to an empty list
  // where it lacks both.
  if (auto ellipsis = face.GetGlyphIDs(U"\u2026"); has(ellipsis)) return ellipsis;
  if (const auto fullStop = face.GetGlyphIDs(U"."); has(fullStop)) return std::vector(kFullStops, fullStop[0]);
  return {};
}

namespace {

void DrawPreview(qynui::Painter& painter, const KvRect& inner, const ITextModel& story, const FeaturePreview& preview,
                 const Ink& ink) {
  // The font at the start of the story serves for the ellipses; without one their width is 0 and
  // none are drawn.
  const auto firstFont = FittedFontAt(story, 0);
  const auto ellipsis = firstFont ? EllipsisGlyphs(*firstFont->instance.font) : std::vector<GlyphID>();
  const PreviewArea area{inner, firstFont ? qynui::MeasureGlyphs(ellipsis, firstFont->instance) : 0,
                         IsComposedRightToLeft(story)};
  const PreviewLayout layout = LayOutPreview(preview, area, std::bind_front(AdvanceInPreview, std::cref(story)));

  for (const auto& [index, x, changed] : layout.glyphs) {
    const GlyphEntry& glyph = preview.previewGlyphs[index];
    const auto fitted = FittedFontAt(story, glyph.textIndex);
    if (!fitted) continue;  // not laid out either, having no advance
    const auto& [font, baseline] = *fitted;
    painter.DrawGlyphs({&glyph.glyphID, 1}, font, {x, inner.top + baseline}, changed ? ink.changed : ink.unchanged);
  }
  if (!firstFont) return;
  for (const KvReal x : layout.ellipses)
    painter.DrawGlyphs(ellipsis, firstFont->instance, {x, firstFont->baseline}, ink.unchanged);
}

class OpentypeContextGlyphPreview final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void QY_Draw(qynui::Painter& painter) const override {
    const NodeID node = GetData<ITreeNodeIDData>(QueryParentFor<ITreeNodeIDData>(this));
    const auto* row = node.As<OpenTypeContextNodeID>();
    // Returns before the fill, so a row without preview glyphs gets no background from here.
    if (!row || !row->item.preview || row->item.preview->previewGlyphs.empty()) return;

    const bool isSelected = QueryParentFor<ITreeViewController>(this)->GetSelectedItem() == node;
    const KvColor background = QuerySession<IInterfaceColors>()->GetColor(isSelected ? InterfaceColor::kHighlight
                                                                                     : InterfaceColor::kListBackground);
    painter.FillRect(GetBounds(), background);
    // If the story can't be found, the background has still been painted.
    if (const Ref story = QueryStory(row->item.storyUID)) {
      DrawPreview(painter, GetBounds().Inset(kGlyphAreaInset.x, kGlyphAreaInset.y), *story, *row->item.preview,
                  background.red < kDarkBelow ? kInkOnDark : kInkOnLight);
    }
  }
};
PERSISTENT_IMPLEMENTATION(OpentypeContextGlyphPreview);

}  // namespace
