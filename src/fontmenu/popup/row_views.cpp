// What a row of the popup shows.

#include <array>
#include <cmath>

#include "folvane/fontmenu/font_list_drawing.h"
#include "folvane/widgets/popup_controls.h"
#include "folvane/widgets/views.h"
#include "font_flyout.h"
#include "fontmenu/row_layout.h"
#include "plugin/factory.h"
#include "zut/font_engine.h"

using qynui::Painter;

namespace {

// Counted once for each button that stands beside the sample, and once more as the space kept free
// between a name and its sample.
constexpr KvReal kButtonWidth = 24;

/// " (3)" for a family of three styles.
KvString StyleCountSuffix(const FontRow& row) {
  const int styles = row.CountStyles();
  return styles > 1 ? " (" + std::to_string(styles) + ")" : "";
}

class QYFontSearchtreeNodeView final : public QYTreeNodeControlView {
 public:
  using QYTreeNodeControlView::QYTreeNodeControlView;

  // Lays the row out from its right edge inwards: trailing icon, star, similar-fonts button, then
  // the sample in what is left. A row without the star or the similar button gets only the base
  // class's highlighting.
  void Hilite(bool hilited) override {
    QYTreeNodeControlView::Hilite(hilited);
    const Ref star = FindWidget(this, kRowStarWidgetID);
    const Ref similar = FindWidget(this, kRowSimilarWidgetID);
    if (!star || !similar) return;

    const FontRow row(this);
    const bool offersButtons = row.IsUnderRoot() && !IsSearching(this);
    // The type icon comes first, and the cloud icon trails the row only when there is no type
    // icon. With neither, the buttons keep the frames they have and the sample is not refitted.
    Ref trailing = FindWidget(this, kRowTypeIconWidgetID);
    if (!trailing) trailing = FindWidget(this, kRowCloudIconWidgetID);
    const KvRect icon = trailing ? MoveToRightEdge(*trailing) : KvRect();
    const auto leftOf = [](const KvRect& frame) { return frame.MovedBy({-frame.Width(), 0}); };

    // Both buttons are placed here even when they stay hidden. The highlighted branch for rows
    // that offer buttons moves only the star, so the similar button relies on the frame it was
    // given here.
    if (!hilited) {
      if (trailing) {
        star->SetFrame(leftOf(icon));
        similar->SetFrame(leftOf(star->GetFrame()));
      }
      // At rest only a star that is on stays visible, as the mark of a favourite.
      star->Show(offersButtons && star->GetRsrcID() == kStarOnIcon);
      similar->Show(false);
    } else if (!offersButtons) {
      // With no star on offer, the similar button moves into the star's place, so no hole is left
      // beside the trailing icon.
      similar->SetFrame(star->GetFrame());
      similar->Show(true);
      star->Show(false);
    } else {
      if (trailing) star->SetFrame(leftOf(icon));
      star->Show(true);
      similar->Show(true);
    }
    if (star->IsShown()) star->Enable(true);
    // The two bools add up to the number of visible buttons, 0 to 2, so this has to follow the
    // Show calls above.
    if (trailing) FitSample(icon.left, star->IsShown() + similar->IsShown());

    // The resource is also a signal: VellocFontStatView::GetPicture compares it with
    // kCloudHilitedIcon to choose between the two pictures of the current status.
    if (const Ref cloud = FindWidget(this, kRowCloudIconWidgetID))
      cloud->SetRsrcID(hilited ? kCloudHilitedIcon : kCloudPlainIcon);
    if (IsExploring()) LayOutMoreAbout(row);
  }

 protected:
  /// At one and a half pixels to the unit every other row ends within a pixel, which the next row does not cover
  /// whole: the background reaches into it by half a unit.
  void DrawNodeBackground(Painter& painter) const override {
    constexpr KvReal kSeamScale = 1.5;
    constexpr KvReal kSeamCover = 0.5;
    const Ref colors = QuerySession<IInterfaceColors>();
    if (!colors) return;
    KvRect frame = GetBounds();
    // For example, a row that ends at 25 units ends at 37.5 pixels. Half a unit more takes the
    // fill to 38.25, past the split pixel.
    if (FV::os_utils::GetViewScaleFactorReal(*this) == kSeamScale) frame.bottom += kSeamCover;
    const Ref settings = Query<IColorSettings>(this);
    if (!settings) return;
    painter.FillRect(frame,
                     colors->GetColor(IsHilited() ? settings->GetHighlightColor() : settings->GetBackgroundColor()));
  }

 private:
  /// Answers the icon's new frame.
  KvRect MoveToRightEdge(IControlView& icon) const {
    const KvRect frame = icon.GetFrame();
    icon.SetFrame({GetBounds().right - frame.Width(), frame.top, GetBounds().right, frame.bottom});
    return icon.GetFrame();
  }

  void FitSample(KvReal limit, int buttons) const {
    constexpr KvReal kGapBeforeButtons = 7;
    constexpr KvReal kWidestSample = 178;
    const Ref sample = FindWidget(this, kRowSampleWidgetID);
    if (!sample || !sample->IsShown()) return;
    // With the icon at 300 and two buttons, the sample ends at 300 - (2 * 24 + 7) = 245. Without
    // buttons it runs right up to the icon.
    const KvReal right = limit - (buttons > 0 ? buttons * kButtonWidth + kGapBeforeButtons : 0);
    // A sample starting at 100 would then be 145 wide. The clamp gives 0 instead of a negative
    // width when the limit lies left of the sample, and stops at 178 on wide rows.
    sample->Resize({std::clamp(right - sample->GetFrame().left, 0.0, kWidestSample), GetBounds().Height()});
  }

  /// The icon follows the name, which gives way when both do not fit. The label keeps its top and its height.
  void LayOutMoreAbout(const FontRow& row) const {
    constexpr KvReal kIconWidth = 10;
    const Ref icon = FindWidget(this, kRowMoreAboutWidgetID);
    if (!icon) return;
    icon->Show(IsHilited() && row.IsUnderRoot());
    // Rows deeper in the tree have the icon hidden above and keep their label as it is.
    if (!row.IsUnderRoot()) return;

    const Ref name = FindWidget(this, kRowNameWidgetID);
    const Ref sample = FindWidget(this, kRowSampleWidgetID);
    if (!name || !sample) return;
    const KvRect label = name->GetFrame();
    // A visible sample at 200 lets the name reach 176. A hidden one gives up its own space, so the
    // name may run to its right edge.
    const KvReal limit = sample->IsShown() ? sample->GetFrame().left - kButtonWidth : sample->GetFrame().right;
    const KvReal room = limit - label.left;
    // No icon shows on a row at rest, so the name may take all the room.
    if (!IsHilited()) return name->Resize({room, label.Height()});

    const KvString text = Query<ITextControlData>(name)->GetString();
    const ExploreLabelPlace place = PlaceExploreLabel(MeasureExploreLabel(text, row.CountStyles()), room);
    name->Resize({place.width, label.Height()});
    // PlaceExploreLabel counts from the label's left edge, so that edge is added back to get a
    // position in the row.
    const KvReal iconLeft = label.left + place.iconLeft;
    icon->SetFrame({iconLeft, label.top, iconLeft + kIconWidth, label.bottom});
  }
};
PERSISTENT_IMPLEMENTATION(QYFontSearchtreeNodeView);

class QYFontNameStaticTextView final : public QYStaticTextView {
 public:
  using QYStaticTextView::QYStaticTextView;

  void DoPostCreate() override {
    QYStaticTextView::DoPostCreate();
    // The function holds a bare pointer to this view, so the node must not draw once the view is
    // gone.
    GetNode().UI_SetCustomDrawFunction([this](Painter& painter) { DrawLabel(painter); });
  }

  /// Names keep the interface's size whatever the row's preview size.
  InterfaceFontInfo GetFont() const override { return {.size = theme::kFontSize, .flags = 0}; }

 private:
  /// A long name is shortened, and the count of its styles never is.
  void DrawLabel(Painter& painter) const {
    const KvString suffix = StyleCountSuffix(FontRow(this));
    if (suffix.IsEmpty()) return GetNode().Draw(painter, GetNode().GetValue());
    const KvRect bounds = GetBounds();
    // Both widths are rounded up so that no fraction of a pixel cuts off a glyph. In a label 100
    // wide, a name of 90.2 and a suffix of 17.5 give min(91, 82) = 82: the name is drawn into 82
    // and the count fills the rest. A name of 40.2 ends at 41, with the count right behind it.
    const KvReal end = std::min(std::ceil(qynui::MeasureText(GetNode().GetValue())),
                                bounds.right - std::ceil(qynui::MeasureText(suffix)));
    painter.DrawText(GetNode().GetValue(), {0, 0, end, bounds.bottom});
    painter.DrawText(suffix, {end, 0, bounds.right, bounds.bottom}, {.color = theme::kTextMuted});
  }
};
PERSISTENT_IMPLEMENTATION(QYFontNameStaticTextView);

class QYFontTypeIconView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void QY_Draw(Painter& painter) const override {
    // Draws only while the view has no resource set, and only below a widget that supplies the
    // drawing.
    if (const Ref drawing = QueryParentFor<IFontListDrawing>(this); drawing && GetRsrcID() == RsrcID{})
      drawing->DrawTypeIcon(painter, GetBounds(), FontRow(this).ID());
  }
};
PERSISTENT_IMPLEMENTATION(QYFontTypeIconView);

class FontSeparatorView final : public QYControlView {
 public:
  explicit FontSeparatorView(IKvUnknown* boss) : QYControlView(boss, nullptr) {
    // The node needs a reference to this view, so the base class is first built with a null node
    // and gets the real one here.
    Set_UI_Node(std::make_shared<FV_UI_ControlView<qynui::UI_Divider>>(*this));
  }

  /// Never too small for its line.
  void DoPostCreate() override {
    QYControlView::DoPostCreate();
    const KvReal least = qy_utils::GetWidgetWidthForType(qy_utils::WidgetType::kDivider);
    // Applied to both extents, so it does not matter which way the line runs. If the least were 2,
    // a frame of 200 by 0 would become 200 by 2. A shortfall within the tolerance is left alone.
    const auto atLeast = [least](KvReal extent) { return extent < least - kTolerance ? least : extent; };
    const KvPoint size = GetFrame().Size();
    Resize({atLeast(size.x), atLeast(size.y)});
  }
};
PERSISTENT_IMPLEMENTATION(FontSeparatorView);

/// The cloud icon, and the more-about icon.
class VellocFontStatView final : public CFVIconSuiteButtonView {
 public:
  using CFVIconSuiteButtonView::CFVIconSuiteButtonView;

  // The status is asked for at each call and not kept, so the next call already reflects a sync
  // that has begun or ended. A row without text gets no picture.
  std::string_view GetPicture() const override {
    if (GetWidgetID() == kRowMoreAboutWidgetID) return CFVIconSuiteButtonView::GetPicture();
    const FontRow row(this);
    if (row.Text().IsEmpty()) return {};
    const Pictures pictures = PicturesOf(GetStatus(row));
    return GetRsrcID() == kCloudHilitedIcon ? pictures.hilited : pictures.plain;
  }

 private:
  using FamilyStatus = IVellocUtils::FamilyStatus;

  struct Pictures {
    std::string_view plain, hilited;
  };

  // The plain picture tells the state and the hilited one what a click would do: download for a
  // font that is absent or only partly there, remove for a synced one. While syncing both are the
  // same. The default covers kNotSynced.
  static Pictures PicturesOf(FamilyStatus status) {
    constexpr std::string_view kDownload = "S_DownloadFromCloudOutline_Sm_N";
    constexpr std::string_view kSyncing = "S_CloudSyncing_Sm_N";
    switch (status) {
      case FamilyStatus::kPartlySynced: return {"S_PartialDownloadCloudOutline_Sm_N", kDownload};
      case FamilyStatus::kSynced: return {"S_SyncedCloudOutline_Sm_N", "S_RemoveDownloadCloudOutline_Sm_N"};
      case FamilyStatus::kInProgress: return {kSyncing, kSyncing};
      default: return {"S_CloudOutline_Sm_N", kDownload};
    }
  }

  bool IsOn() const override {
    // A family that is partly synced or still syncing counts as on too.
    return GetWidgetID() != kRowMoreAboutWidgetID && GetStatus(FontRow(this)) != FamilyStatus::kNotSynced;
  }

  /// A single font has three of a family's four states.
  FamilyStatus GetStatus(const FontRow& row) const {
    const Ref cloud = IVellocUtils::Get();
    const std::string name = row.Text().Utf8();
    const bool flat = IsExploring() && IsFlatList(this);
    // A family row in the tree is answered for the family as a whole. In the flat list of the
    // explore tab the font of that name is asked first.
    if (row.IsFamilyInTree() && !flat) return cloud->GetFamilyStatus(name);
    switch (cloud->GetFontStatus(name)) {
      case IVellocUtils::FontStatus::kInProgress: return FamilyStatus::kInProgress;
      case IVellocUtils::FontStatus::kSynced: return FamilyStatus::kSynced;
      // A font's own status cannot say "partly synced", so a flat row that is neither synced nor
      // in progress takes its family's answer.
      default: return flat ? cloud->GetFamilyStatus(name) : FamilyStatus::kNotSynced;
    }
  }
};
PERSISTENT_IMPLEMENTATION(VellocFontStatView);

// The sample.

using SampleMode = IFontListDrawing::SampleMode;
using ScriptBucketTable = std::array<FontScript, ToNumber(FontScript::kUnknown)>;

/// For each script, the lowest one that has the same default sample.
const ScriptBucketTable& GetScriptBucketTable() {
  // Built once, on the first call, and shared by all later ones.
  static const ScriptBucketTable table = [] {
    constexpr std::uint32_t kBuckets = 32;
    ScriptBucketTable buckets;
    for (std::uint32_t script = 0; script < buckets.size(); ++script) {
      std::uint32_t bucket = 0;
      while (bucket < kBuckets && !SVFamilyListSameBucket(script, bucket)) ++bucket;
      // If script 5 matches no bucket below 2 but does match 2, its entry is 2. A script that
      // matches none of the 32 stands for itself.
      buckets[script] = FontScript{bucket < kBuckets ? bucket : script};
    }
    return buckets;
  }();
  return table;
}

FontScript BucketOf(const IKvFont& font) {
  const FontScript script = font.GetInfo().script;
  // The table ends just before kUnknown, so that value and anything above it must not be used as
  // an index and is returned unchanged.
  return script < FontScript::kUnknown ? GetScriptBucketTable()[ToNumber(script)] : script;
}

// As built by default it means that no text can be shown, and the sample is drawn without one.
struct Sample {
  SampleMode mode = SampleMode::kNoText;
  KvString text;
};

/// The user's text if the font has all of it, or else its script's if it has all of that. The script's stands in for
/// "Sample". A text of no glyphs at all is complete or nothing, as `emptyIsComplete` says.
Sample CheckSample(const IKvFont& font, bool emptyIsComplete) {
  const auto glyphsOf = [&](const KvString& text) { return font.GetGlyphIDs(ToUtf32(text.Utf8())); };
  const auto complete = [](const std::vector<GlyphID>& glyphs) {
    // This also holds for an empty list, which is why CheckSample deals with a text of no glyphs
    // before it asks.
    return std::ranges::count(glyphs, kMissingGlyph) == 0;
  };
  const Ref prefs = QuerySessionPreferences<IFontMenuPrefs>();
  const KvString& own = prefs->GetSampleText();
  const KvString standard = prefs->GetDefaultSampleText(BucketOf(font));
  // A stored text equal to the default counts as no choice of the user's, and the script's sample
  // takes its place.
  const bool isOwn = own != FontMenuValues::kDefaultSample;
  Sample chosen{isOwn ? SampleMode::kUserText : SampleMode::kDefaultText, isOwn ? own : standard};

  const std::vector<GlyphID> glyphs = glyphsOf(chosen.text);
  if (glyphs.empty()) return emptyIsComplete ? chosen : Sample();
  if (complete(glyphs)) return chosen;
  // If the user's text has one glyph missing, the script's text gets its chance here. If the
  // script's text was the one that failed, it fails again and the result is kNoText.
  return complete(glyphsOf(standard)) ? Sample{SampleMode::kDefaultText, standard} : Sample();
}

Sample CheckSampleForFont(const IKvFont& font) { return CheckSample(font, /*emptyIsComplete=*/false); }
Sample CheckSampleForCloudFont(const IKvFont& font) { return CheckSample(font, /*emptyIsComplete=*/true); }

Sample CheckSampleOf(const FontRow& row, const IKvFont& font) {
  return IsCloudRow(row.ID()) ? CheckSampleForCloudFont(font) : CheckSampleForFont(font);
}

/// Null for a cloud font that has not arrived.
FontPtr SampleFontOf(const FontRow& row) {
  if (!IsCloudRow(row.ID())) return UtilsBoss::QueryUtils<IFontMenuUIUtils>()->QueryFont(row.FontName());
  FontPtr font = IVellocUtils::Get()->GetFontForName(row.FontName().Utf8());
  // A cloud font can be known by name before it is available. Both cases come out as null, so
  // callers need only one test.
  return font && font->IsAvailable() ? font : nullptr;
}

constexpr std::string_view kDownloadingPicture = "S_Downloading_Md_N";
// UI_Describe hands this text to scripts, so changing it changes what they read.
constexpr std::string_view kFallbackDrawing = "first glyphs";

/// Scripts see the text that is drawn, or the name of the picture or drawing in its place.
class SampleNode final : public qynui::UI_Node {
 public:
  std::vector<std::string> UI_Describe() const override {
    const FontRow row(GetWidgetFromUI_Node(*this));
    const FontPtr font = SampleFontOf(row);
    if (!font) return {std::string(kDownloadingPicture)};
    // Goes through the same helpers as QY_Draw, so that the description and the drawing agree on
    // the text.
    const Sample sample = CheckSampleOf(row, *font);
    return {sample.mode == SampleMode::kNoText ? std::string(kFallbackDrawing) : sample.text.Utf8()};
  }
};

class QYFontSampleTextView final : public QYHostedWidgetView<SampleNode> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;

  void QY_Draw(Painter& painter) const override {
    const FontRow row(this);
    const Ref drawing = QueryParentFor<IFontListDrawing>(this);
    if (const FontPtr font = SampleFontOf(row); font && drawing) {
      // Only the mode and the script's bucket are passed on, not the text that CheckSampleOf
      // chose.
      drawing->DrawSample(painter, row.FontName(), SampleSize(), GetBounds(), BucketOf(*font),
                          CheckSampleOf(row, *font).mode);
    } else if (IsCloudRow(row.ID())) {
      constexpr KvReal kPictureLeft = 5;
      constexpr KvReal kAbovePictureMiddle = 9;
      // Drawing is what asks for the font, so only rows that get drawn request theirs, and they
      // ask again at each drawing until it is there.
      IVellocUtils::Get()->RequestFontByName(row.FontName().Utf8());
      // In a row 40 high the picture is placed at 40 / 2 - 9 = 11.
      painter.DrawIconAt(kDownloadingPicture, {kPictureLeft, GetBounds().Height() / 2 - kAbovePictureMiddle});
    }
  }

 private:
  static KvReal SampleSize() {
    constexpr KvReal kSmall = 12, kMedium = 16, kLarge = 24;
    const PreviewSize size = GetFontMenuPrefs().previewSize;
    return size == PreviewSize::kSmall ? kSmall : size == PreviewSize::kLarge ? kLarge : kMedium;
  }
};
PERSISTENT_IMPLEMENTATION(QYFontSampleTextView);

}  // namespace

ExploreLabelWidths MeasureExploreLabel(const KvString& name, int styles) {
  constexpr KvReal kWithoutSuffix = 2;
  if (styles <= 1) return {.text = qynui::MeasureText(name), .suffix = kWithoutSuffix, .gap = kWithoutSuffix};
  // The space at the end is part of the measured text and keeps the icon off the bracket.
  // StyleCountSuffix has no such space.
  const KvString suffix = " (" + std::to_string(styles) + ") ";
  return {.text = qynui::MeasureText(name + suffix), .suffix = qynui::MeasureText(suffix)};
}

ExploreLabelPlace PlaceExploreLabel(const ExploreLabelWidths& widths, KvReal room) {
  constexpr KvReal kRoomForIcon = 34;
  // A one-style name 100 wide needs 134. In a room of 200 it keeps its 100 and the icon starts at
  // 102. The tolerance lets a name that fits exactly pass despite rounding.
  if (widths.text + kRoomForIcon <= room + kTolerance)
    return {.width = widths.text, .iconLeft = widths.text + widths.gap};
  // In a room of 120 the same name is cut to 120 - 34 - 2 = 84 and the icon starts at 86, which
  // leaves it the 34 it needs.
  const KvReal width = room - kRoomForIcon - widths.suffix;
  return {.width = width, .iconLeft = width + widths.suffix};
}
