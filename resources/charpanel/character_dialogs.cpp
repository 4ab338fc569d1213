/*
 * Describes character format pages and the dialogs around them as trees of `WidgetResource`,
 * collected in one constant table keyed by view ID. Small builders make the parts: `FontRows` and
 * `Form` fill a page, `BasicPage` shares a layout between variants, and `Dialog` lists the pages
 * of a dialog. A dialog does not contain the page trees; it names an implementation of
 * `ITextPanelData` for each page. Changing a page tree therefore leaves the dialog entries as they
 * are.
 */
#include "charpanel/layout.h"
#include "charpanel/views.h"
#include "folvane/textpanel/dialogs.h"
#include "fontmenu/views.h"
#include "plugin/dialog_resources.h"
#include "plugin/implementation_ids.h"

// The pages of character formats, and the three dialogs that are made of them.

namespace charpanel {
namespace {

// Handed to every `Form` here, so the rows list their names without it.
constexpr std::string_view kPrefix = "dialog-";

// Puts two labels in a left column and the font controls, a view of their own given by ID, to the
// right of them. The caller chooses that view, but its place has the size
// `kDialogFontControlsSize` in either case.
WidgetResource FontRows(RsrcID controls) {
  const auto label = [](KvReal top, KvString text) {
    return WidgetResource{
        .boss = kStaticTextWidgetBoss, .frame = KvRect::At(0, top, kLabelWidth, kRowHeight), .text = std::move(text)};
  };
  const KvRect place = KvRect::At({kLabelWidth, 0}, kDialogFontControlsSize);
  // The frame starts at the left edge, not at `place.left`, so that it takes in the label column.
  // The second label is aligned with the bottom of the controls: were they 50 high and a row 20,
  // it would start at 30.
  return {.frame = {0, 0, place.right, place.bottom},
          .children = {label(0, "Font Family"_key),
                       label(place.bottom - kRowHeight, "Font Style"_key),
                       {.frame = place, .view = controls}}};
}

// The variants differ only in the view for the font controls and in the last form; a change to the
// middle form reaches them all.
WidgetResource BasicPage(RsrcID fontControls, const Rows& boxes) {
  return Page({FontRows(fontControls),
               Form(kPrefix, {{"size", "leading"}, {"kerning-method", "tracking"}, {"case", "position"}}),
               Form(kPrefix, boxes)});
}

/// Bold, italic and Normal judge the text as it is, so only the selection has them.
WidgetResource SelectionPage() {
  // "ligatures" and "no-break" stay second in the first two rows, as in `CorePage`; the remaining
  // rows hold one name each.
  return BasicPage(kDialogFontControlsView,
                   {{"normal", "ligatures"}, {"bold", "no-break"}, {"italic"}, {"underline"}, {"strikethrough"}});
}

WidgetResource CorePage(RsrcID fontControls) {
  return BasicPage(fontControls, {{"underline", "ligatures"}, {"strikethrough", "no-break"}});
}

WidgetResource AdvancedPage() {
  // The second form is wrapped as a whole, so a row added to it comes under `OnlyInCJK` too, while
  // scaling, baseline shift and skew stay outside.
  return Page({Form(kPrefix, {{"vertical-scale", "horizontal-scale"}, {"baseline-shift", "skew"}}),
               OnlyInCJK(Form(kPrefix, {{"tsume", "rotation"},
                                        {"aki-before", "aki-after"},
                                        {"jidori", "character-alignment"},
                                        {"glyph-form"},
                                        {"grid-tracking", "scale-affects-line-height"},
                                        {"warichu"}}))});
}

// Nothing here is wrapped in `OnlyInCJK`, not even "hv-kana".
WidgetResource OpenTypePage() {
  return Page({Form(kPrefix, {{"figure-style", "positional-form"}, {"stylistic-sets"}}),
               Form(kPrefix, {{"discretionary-ligatures", "historical"},
                              {"fractions", "stylistic-alternates"},
                              {"ordinals", "stylistic-alternate"},
                              {"swash", "overlap-swash"},
                              {"titling", "justification-alternates"},
                              {"contextual-alternates", "stretch-alternates"},
                              {"slashed-zero", "roman-italics"},
                              {"proportional-metrics", "hv-kana"}})});
}

WidgetResource PageOf(std::string_view name, ImplementationID data) {
  // Pages share one boss; the implementation bound to `ITextPanelData` is what tells them apart,
  // besides the name.
  return {.boss = kDialogPageBoss, .name = name, .with = {{ITextPanelData::kIID, data}}};
}

// The advanced and OpenType pages are the same in each dialog. The defaults serve the character
// and style dialogs; a caller that passes only `underline` silently keeps the default for
// `strikeThrough`.
WidgetResource Dialog(ClassID boss, KvString title, ImplementationID basic,
                      ImplementationID underline = kCharUnderlineCoreDialogRsrcDataImpl,
                      ImplementationID strikeThrough = kCharStrikeThroughCoreDialogRsrcDataImpl) {
  return {.boss = boss,
          .text = std::move(title),
          .children = {PageOf("basic-page", basic), PageOf("advanced-page", kCharCoreDialog2RsrcDataImpl),
                       PageOf("opentype-page", kCharOpenTypeCoreDialogRsrcDataImpl),
                       PageOf("underline-page", underline), PageOf("strikethrough-page", strikeThrough)}};
}

// Each page has two entries, its view and its title, under separate IDs. The basic page appears
// three times with the same title, because the selection, style and find variants have IDs of
// their own.
const ViewTable kViews{
    {kCharDialogRsrcs.view, SelectionPage()},
    {kCharDialogRsrcs.title, Title("Basic Formats"_key)},
    {kCharCoreRsrcs.view, CorePage(kDialogFontControlsView)},
    {kCharCoreRsrcs.title, Title("Basic Formats"_key)},
    {kFindCharCoreRsrcs.view, CorePage(kFindFontControlsView)},
    {kFindCharCoreRsrcs.title, Title("Basic Formats"_key)},
    {kCharCore2Rsrcs.view, AdvancedPage()},
    {kCharCore2Rsrcs.title, Title("Advanced Formats"_key)},
    {kOpenTypeCoreRsrcs.view, OpenTypePage()},
    {kOpenTypeCoreRsrcs.title, Title("OpenType Features"_key)},

    {kCharacterDialog, Dialog(kTextDialogBoss, "Character Formats"_key, kCharDialogRsrcDataImpl)},
    {kCharacterStyleDialog, Dialog(kCharacterStyleDialogBoss, "Character Style"_key, kCharCoreDialogRsrcDataImpl)},
    {kFindFormatDialog, Dialog(kFindFormatDialogBoss, "Find Format"_key, kFindCharCoreDialogRsrcDataImpl,
                               kCharUnderlineFindCoreDialogRsrcDataImpl, kCharStrikeThroughFindCoreDialogRsrcDataImpl)},
};

}  // namespace
}  // namespace charpanel
