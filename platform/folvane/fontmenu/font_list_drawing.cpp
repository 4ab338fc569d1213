/*
 * Draws the font menu's rows: separators, type icons and sample texts, along with the widths their
 * columns need. The drawing methods resolve a name through FontNamed and hand candidate texts to
 * DrawFirstOf, which shows the first one the font has glyphs for, or some of its glyphs otherwise.
 * Sizes and the user's sample come from the menu preferences. HostSampleColumnWidth combines the
 * fixed column width with the measured width of a custom sample.
 */
#include "folvane/fontmenu/font_list_drawing.h"

#include <array>
#include <cmath>
#include <limits>

#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/fonts/face.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"
#include "folvane/widgets/control_view.h"

using qynui::Painter;

namespace {

constexpr KvReal kMargin = 8;
// Puts the baseline a third of the size below the middle, so that text looks centred in its row:
// at size 12, about 4 units.
constexpr KvReal kBaselineBelowMiddle = 0.33;  ///< In em.
constexpr std::u32string_view kEllipsis = U"…";

/// Fonts begin with the missing glyph and a few blank ones.
constexpr std::array<GlyphID, 6> kFallbackGlyphs{4, 5, 6, 7, 8, 9};

struct SampleSize {
  KvReal scale;  ///< Of the interface font's size.
  KvReal columnWidth;
};

SampleSize SampleSizeOf(PreviewSize size) {
  constexpr SampleSize kSmall{1, 60}, kMedium{4.0 / 3, 80}, kLarge{2, 100};
  // Any value other than small and large gets the medium size.
  return size == PreviewSize::kSmall ? kSmall : size == PreviewSize::kLarge ? kLarge : kMedium;
}

// Installed fonts come first, and the velloc utilities are asked only for names the font manager
// does not know. Callers must expect null.
FontPtr FontNamed(const KvString& name) {
  if (name.IsEmpty()) return nullptr;
  const FontPtr installed = QuerySession<IFontMgr>()->QueryFont(name);
  return installed ? installed : IVellocUtils::Get()->GetFontForName(name.Utf8());
}

std::u32string DefaultSample(FontScript script) {
  return ToUtf32(QuerySessionPreferences<IFontMenuPrefs>()->GetDefaultSampleText(script).Utf8());
}

std::u32string UserSample() { return ToUtf32(GetFontMenuPrefs().sampleText.Utf8()); }

// Empty text counts as not showable, so an empty sample makes way for the next candidate.
bool CanShow(const IKvFont& font, std::u32string_view text) {
  const auto glyphs = font.GetGlyphIDs(text);
  return !glyphs.empty() && std::ranges::count(glyphs, kMissingGlyph) == 0;
}

KvReal WidthOf(std::u32string_view text, const FontInstance& font) {
  const auto face = Face::Open(font.font, font.axes);
  std::vector<PlacedGlyph> glyphs;
  // Shaping is needed for the width alone; the placed glyphs are discarded. The result is 0 if the
  // face cannot be opened.
  return face ? face->Shape(text, font.size, glyphs) : 0;
}

/// Whole characters only, and an ellipsis where the font has one.
std::u32string Shortened(std::u32string text, const FontInstance& font, KvReal room) {
  const KvReal width = WidthOf(text, font);
  if (width <= room) return text;
  const std::u32string ending(CanShow(*font.font, kEllipsis) ? kEllipsis : U"");
  // Estimates the length from the average character width, so that the loop below needs few steps.
  // For 20 characters 200 wide and room for 90, it keeps 20 * 90 / 200 + 1 = 10. The loop then
  // drops characters until text and ending fit together; if not even the ending fits, it is
  // returned alone.
  text.resize(std::min(text.size(), static_cast<std::size_t>(text.size() * std::max(room, 0.0) / width) + 1));
  while (!text.empty() && WidthOf(text + ending, font) > room) text.pop_back();
  return text + ending;
}

/// Shows the first of the texts that the font can, or else its first glyphs.
void DrawFirstOf(Painter& painter, std::initializer_list<std::u32string> texts, const FontInstance& font,
                 KvPoint origin, KvReal right) {
  for (const std::u32string& text : texts) {
    if (!CanShow(*font.font, text)) continue;
    painter.DrawInFont(Shortened(text, font, right - origin.x), font, origin);
    return;
  }
  // No text could be shown, so glyphs are drawn by number, dropping the last until the rest fit.
  std::span<const GlyphID> glyphs = kFallbackGlyphs;
  while (!glyphs.empty() && origin.x + qynui::MeasureGlyphs(glyphs, font) > right)
    glyphs = glyphs.first(glyphs.size() - 1);
  painter.DrawGlyphs(glyphs, font, origin);
}

KvPoint BaselineIn(const KvRect& frame, KvReal size) {
  // One pixel in, for letters that lean out to the left.
  return {frame.left + 1, std::round(frame.Center().y + size * kBaselineBelowMiddle)};
}

std::string_view IconOf(const IKvFont::Info& font) {
  // Being variable outranks the file format, so such a font shows this icon whatever its type.
  if (font.variable) return "font-variable";
  switch (font.type) {
    case IKvFont::Type::kType1: return "font-type1";
    case IKvFont::Type::kTrueType: return "font-truetype";
    case IKvFont::Type::kOpenTypeCFF: return "font-opentype";
  }
  return {};
}

class FontListDrawing final : public CKvUnknown<IFontListDrawing> {
 public:
  using CKvUnknown::CKvUnknown;

  void DrawSeparator(Painter& painter, const KvRect& frame) const override {
    // Rounding down puts the line on a whole pixel, which keeps it from blurring over two.
    painter.FillRect(KvRect::At(frame.left + kMargin, std::floor(frame.Center().y), frame.Width() - 2 * kMargin, 1),
                     theme::kDivider);
  }

  void DrawLeadingMark(Painter& painter, const KvRect& frame, FontRowID row) const override {
    DrawTypeIcon(painter, KvRect::At(frame.Origin(), {theme::kIconSize, frame.Height()}), row);
  }

  void DrawTypeIcon(Painter& painter, const KvRect& frame, FontRowID row) const override {
    // Without a source, or in a row that has no font, nothing is drawn.
    const Ref source = QuerySource();
    if (const FontPtr font = source ? source->GetRowFont(row) : nullptr)
      painter.DrawIcon(IconOf(font->GetInfo()), frame);
  }

  void DrawFamilySample(Painter& painter, const KvString& name, KvReal size, const KvRect& frame,
                        KvPoint origin) const override {
    const FontPtr font = FontNamed(name);
    if (!font) return;
    const KvReal scaled = size * SampleSizeOf(GetFontMenuPrefs().previewSize).scale;
    const std::u32string standard = DefaultSample(font->GetInfo().script);
    const bool custom = GetFontMenuPrefs().sampleText != FontMenuValues::kDefaultSample;
    // The origin is the baseline for text of the unscaled size, so larger text moves down to keep
    // its middle in place. For size 12 at the large setting, text is drawn at 24 and moves down by
    // about 4.
    origin.y = std::round(origin.y + (scaled - size) * kBaselineBelowMiddle);
    // The standard text follows as second choice, for fonts that lack characters of the user's
    // sample.
    DrawFirstOf(painter, {custom ? UserSample() : standard, standard}, {font, scaled}, origin, frame.right - kMargin);
  }

  void DrawStyleSample(Painter& painter, const KvString& name, KvReal size, KvPoint origin,
                       const DesignVector& axes) const override {
    const FontPtr font = FontNamed(name);
    if (!font) return;
    // There is no right edge here, so the sample is never shortened.
    DrawFirstOf(painter, {DefaultSample(font->GetInfo().script)}, {font, size, axes}, origin,
                std::numeric_limits<KvReal>::max());
  }

  void DrawSample(Painter& painter, const KvString& name, KvReal size, const KvRect& frame, FontScript script,
                  SampleMode mode) const override {
    // This mode skips the texts and goes straight to the glyphs drawn by number.
    if (mode == SampleMode::kNoText) return DrawFallback(painter, name, size, frame);
    const FontPtr font = FontNamed(name);
    if (!font) return;
    const std::u32string standard = DefaultSample(script);
    DrawFirstOf(painter, {mode == SampleMode::kUserText ? UserSample() : standard, standard}, {font, size},
                BaselineIn(frame, size), frame.right);
  }

  void DrawFallback(Painter& painter, const KvString& name, KvReal size, const KvRect& frame) const override {
    // An empty list of texts leads DrawFirstOf directly to its fallback glyphs.
    if (const FontPtr font = FontNamed(name))
      DrawFirstOf(painter, {}, {font, size}, BaselineIn(frame, size), frame.right);
  }

  KvReal MeasureSample(const KvString& name, PreviewSize size, const DesignVector& axes) const override {
    const FontPtr font = FontNamed(name);
    if (!font) return 0;
    // Measures the default sample for the font's script, even if the user has set a text of their
    // own.
    return WidthOf(DefaultSample(font->GetInfo().script), {font, theme::kFontSize * SampleSizeOf(size).scale, axes});
  }

  KvReal GetSampleColumnWidth(PreviewSize size) const override { return SampleSizeOf(size).columnWidth; }

 private:
  Ref<IFontSource> QuerySource() const {
    // A source on this object or a parent has precedence; otherwise the one on the owner that the
    // link points to is used.
    if (Ref nearest = QuerySelfOrParentFor<IFontSource>(this)) return nearest;
    return Query<IFontSource>(GetData<IOwnerLink>(QuerySelfOrParentFor<IOwnerLink>(this)).Lock());
  }
};
HOST_IMPLEMENTATION(FontListDrawing);

constexpr ImplementationID kFontPreviewTextWidthImpl = NamedID("FontPreviewTextWidth");

class FontPreviewTextWidth final : public CKvUnknown<IFontPreviewTextWidth> {
 public:
  using CKvUnknown::CKvUnknown;

  std::uint16_t GetWidth() const override {
    const FontMenuValues& prefs = GetFontMenuPrefs();
    // Zero means that no custom sample needs room, which leaves the fixed column width in force.
    if (prefs.sampleText == FontMenuValues::kDefaultSample) return 0;
    const KvReal width =
        qynui::MeasureText(prefs.sampleText, {.size = theme::kFontSize * SampleSizeOf(prefs.previewSize).scale});
    // The limit is applied before the conversion, since a width of 70000 would otherwise wrap
    // round to 4464.
    return static_cast<std::uint16_t>(std::min(std::ceil(width), KvReal{std::numeric_limits<std::uint16_t>::max()}));
  }
};
HOST_IMPLEMENTATION(FontPreviewTextWidth);

const BossTable kBosses{{.addTo = kSessionBoss, .with = {{IFontPreviewTextWidth::kIID, kFontPreviewTextWidthImpl}}}};

}  // namespace

KvReal HostSampleColumnWidth(const IFontListDrawing& drawing) {
  const Ref text = QuerySession<IFontPreviewTextWidth>();
  // At the medium setting the column is at least 80 wide, and a custom sample 130 wide extends it
  // to 130.
  return std::max(drawing.GetSampleColumnWidth(GetFontMenuPrefs().previewSize), KvReal(text ? text->GetWidth() : 0));
}
