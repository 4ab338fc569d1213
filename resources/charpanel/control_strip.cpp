/*
 * Describes the control strip and the touch panel as empty bars, together with the sets of widgets
 * meant for them and the bosses that provide those sets. The bars get a height but a width of 0,
 * and the sets are separate views with frames of their own. The sets are made with IconGrid, so
 * two-row sets share the row height and the gap and line up with the font controls. On the touch
 * panel the paragraph widgets start where the character widgets end, so their position follows
 * from the other set's size.
 */
#include "folvane/textpanel/control_strip.h"

#include "charpanel/ids.h"
#include "charpanel/layout.h"
#include "charpanel/views.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/panels.h"
#include "fontmenu/views.h"
#include "plugin/implementation_ids.h"

// The two bars above the story: the control strip and the touch panel.

namespace charpanel {
namespace {

constexpr std::string_view kPrefix = "strip-";
// The vertical gap is what two rows leave of the font controls' height, so a set of two rows is
// exactly as high as they are: with 60 and rows of 26 it would be 8. The font controls must be at
// least two rows high, or the rows overlap.
constexpr KvPoint kGap{8, kStripFontControlsSize.y - 2 * kRowHeight};
constexpr KvReal kStripPadding = 8;  ///< above and below the controls
constexpr KvReal kStripHeight = kStripFontControlsSize.y + 2 * kStripPadding;
constexpr KvReal kToggleGap = 2;
constexpr KvReal kWideField = 132;
constexpr KvReal kField = 108;
constexpr KvReal kNarrowField = 100;

WidgetResource Fields(KvReal width, const Rows& rows, KvReal left = 0) {
  return IconGrid({kPrefix, {left, 0}, {width, kRowHeight}, kGap}, rows);
}

// Square cells leave no space for a label, so the boxes used here need an icon; IconGrid gives a
// box without one its label as text.
WidgetResource Toggles(const Rows& rows) {
  return IconGrid({kPrefix, {}, {kRowHeight, kRowHeight}, {kToggleGap, kGap.y}}, rows);
}

WidgetResource ModeButton(std::string_view name, KvString tip, std::string_view icon, ImplementationID observer) {
  WidgetResource button = CheckBox(name, std::move(tip), observer);
  // The icon makes IconGrid turn the check box into a toggle button and keep the tip.
  button.icon = icon;
  return button;
}

WidgetResource FontsSet() {
  // The fields start 8 to the right of the font controls, and their frame is already in the
  // coordinates of the set. Its right edge, kStripFontControlsSize.x + 8 + 132, is therefore the
  // width of the whole set.
  const WidgetResource sizes = Fields(kWideField, {{"size"}, {"leading"}}, kStripFontControlsSize.x + kGap.x);
  return {.frame = {0, 0, sizes.frame.right, sizes.frame.bottom},
          .children = {{.frame = KvRect::At({}, kStripFontControlsSize), .view = kStripFontControlsView}, sizes}};
}

// Each provider of the touch panel has the number of its view.
constexpr ClassID kTouchCharacterBoss = NamedID("TouchCharacter");
// View and boss must be made from the same string, or they no longer have the same number.
constexpr RsrcID kTouchCharacterView = NamedID("TouchCharacter");
constexpr ClassID kTouchParagraphBoss = NamedID("TouchParagraph");
constexpr RsrcID kTouchParagraphView = NamedID("TouchParagraph");

constexpr std::string_view kTouchPrefix = "touch-";
constexpr KvPoint kTouchMargin{12, 8};
constexpr KvPoint kTouchButton{44, 40};
constexpr KvPoint kTouchField{144, kTouchButton.y};
constexpr KvPoint kTouchButtonGap{4, 0};

WidgetResource TouchCharacterWidgets() {
  const WidgetResource size = IconGrid({kTouchPrefix, {}, kTouchField}, {{"size"}});
  const WidgetResource toggles = IconGrid(
      {kTouchPrefix, {size.frame.right + kTouchMargin.x, 0}, kTouchButton, kTouchButtonGap},
      {{"bold", "italic", "underline", "strikethrough", "all-caps", "small-caps", "superscript", "subscript"}});
  // The margin is in the outer frame, so the grids inside start at 0. The field ends at 144, the
  // toggles run from 156 over 8 * 44 + 7 * 4 = 380 to 536, and the frame ends at 12 + 536 = 548.
  return {.frame = KvRect::At(kTouchMargin, {toggles.frame.right, kTouchButton.y}), .children = {size, toggles}};
}

WidgetResource TouchParagraphWidgets() {
  // The character widgets are built again just for their right edge: 548 + 12 puts this field at
  // 560. A toggle added there moves it along.
  return IconGrid({kTouchPrefix, {TouchCharacterWidgets().frame.right + kTouchMargin.x, kTouchMargin.y}, kTouchField},
                  {{"auto-leading"}});
}

// The touch providers depend on their order: character comes after paragraph here and so goes
// before it on the panel, which agrees with the positions 12 and 560. The character provider lists
// no implementation itself and names the paragraph provider as its parent.
const BossTable kBosses{
    {.id = NamedID("ControlStripCharDefaultBoss"),
     .serves = IControlStripRegister::kService,
     .with = {{IControlStripRegister::kIID, kControlStripCharDefaultRegisterImpl},
              {IControlStripWidgetSuite::kIID, kControlStripCharDefaultSuiteImpl}}},
    {.id = NamedID("ControlStripCharPanelBoss"),
     .serves = IControlStripRegister::kService,
     .with = {{IControlStripRegister::kIID, kControlStripCharPanelRegisterImpl},
              {IControlStripWidgetSuite::kIID, kControlStripCharPanelSuiteImpl}}},

    // Each provider's widgets go before those of the one before it.
    {.id = kTouchParagraphBoss,
     .serves = IPanelCreator::kTouchTextService,
     .with = {{IPanelCreator::kIID, kPanelCreatorImpl}}},
    {.id = kTouchCharacterBoss, .parent = kTouchParagraphBoss, .serves = IPanelCreator::kTouchTextService},
};

const ViewTable kViews{
    {kControlStripView,
     {.boss = kControlStripBoss,
      .name = "strip",
      .frame = KvRect::At(0, 0, 0, kStripHeight),
      .with = {{kTargetServerIID, kSelectionTargetServerImpl}}}},
    {kTextModeSetView,
     Toggles({{ModeButton("character-mode", "Character Controls First"_key, "char-mode", kCharacterModeObserverImpl)},
              {ModeButton("paragraph-mode", "Paragraph Controls First"_key, "paragraph-mode",
                          kParagraphModeObserverImpl)}})},
    {kTextModeSeparatorSetView, {.boss = kSeparatorWidgetBoss, .frame = KvRect::At(0, 0, 1, kStripFontControlsSize.y)}},
    {kParagraphSetView, Fields(kNarrowField, {{"auto-leading"}})},
    {kFontsSetView, FontsSet()},
    {kAttributesSetView, Toggles({{"bold", "underline", "all-caps", "superscript"},
                                  {"italic", "strikethrough", "small-caps", "subscript"}})},
    {kKerningSetView, Fields(kWideField, {{"kerning"}, {"tracking"}})},
    {kScalingSetView, Fields(kNarrowField, {{"vertical-scale", "horizontal-scale"}, {"baseline-shift", "skew"}})},
    {kMojikumiSetView, Fields(kField, {{"aki-before", "tsume"}, {"aki-after", "jidori"}})},

    {kTouchPanelView,
     {.id = WidgetFor(kTouchPanelView),
      .name = "touch",
      .frame = KvRect::At(0, 0, 0, kTouchButton.y + 2 * kTouchMargin.y),
      .with = {{IControlView::kIID, kCharParaAttrTouchPanelViewImpl}, {kTargetServerIID, kSelectionTargetServerImpl}},
      .shown = false}},
    {kTouchCharacterView, TouchCharacterWidgets()},
    {kTouchParagraphView, TouchParagraphWidgets()},
};

}  // namespace
}  // namespace charpanel
