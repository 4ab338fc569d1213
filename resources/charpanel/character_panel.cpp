/*
 * Lays out the widget trees of two panels and lists which views the workspace docks. The section
 * functions place rows of named controls from kMargin down, and Section wraps the rows in a frame
 * as wide as the panel. IconGrid in layout.cpp turns the names into framed copies of the controls
 * described in controls.cpp. The tables at the end tie the trees to view ids, and the panel table
 * also refers to the two bars, whose views are in control_strip.cpp.
 */
#include "charpanel/ids.h"
#include "charpanel/layout.h"
#include "charpanel/views.h"
#include "folvane/object/stream.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/panels.h"
#include "fontmenu/views.h"
#include "plugin/implementation_ids.h"

// The Character panel, the Properties panel below it, and where the workspace docks them and the bars.

namespace charpanel {
namespace {

constexpr KvReal kMargin = 12;
constexpr KvReal kGap = 8;
constexpr KvReal kWidth = kPanelFontRowSize.x + 2 * kMargin;
// Two cells and the gap between them fill the font row exactly: if the row were 208 wide, a cell
// would be (208 - 8) / 2 = 100, and 100 + 8 + 100 = 208.
constexpr KvPoint kFieldCell{(kPanelFontRowSize.x - kGap) / 2, kRowHeight};
constexpr ClassID kConversionProviderBoss = NamedID("CharPanelConversionProviderBoss");

WidgetResource Fields(KvReal top, const Rows& rows, std::string_view prefix = {}) {
  return IconGrid({prefix, {kMargin, top}, kFieldCell, {kGap, kGap}}, rows);
}

WidgetResource Section(WidgetID level, std::vector<WidgetResource> parts) {
  // The last part alone is measured, so the lowest part must come last and parts must not be
  // empty. The height is taken before parts is moved into the result.
  const KvReal height = parts.back().frame.bottom + kMargin;
  return {.id = level, .frame = KvRect::At(0, 0, kWidth, height), .children = std::move(parts)};
}

WidgetResource Rule() { return {.boss = kSeparatorWidgetBoss, .frame = KvRect::At(0, 0, kWidth, 1)}; }

WidgetResource BasicSection() {
  return Section({},
                 {{.frame = KvRect::At({kMargin, kMargin}, kPanelFontRowSize), .view = kSearchableFontMenuView},
                  {.frame = KvRect::At({kMargin, kMargin + kRowPitch}, kPanelFontRowSize), .view = kPanelFontStyleView},
                  Fields(kMargin + 2 * kRowPitch, {{"size", "leading"}, {"kerning", "tracking"}})});
}

// Has the same id as the CJK section, so the id stands for a level of detail and does not single
// out one widget.
WidgetResource ShapeSection() {
  return Section(kMoreDetailWidgetID,
                 {Rule(), Fields(kMargin, {{"vertical-scale", "horizontal-scale"}, {"baseline-shift", "skew"}})});
}

WidgetResource CJKSection() {
  // The mark goes on the section as a whole, so it also takes in the separator and the icons,
  // which carry no locale themselves.
  return OnlyInCJK(Section(
      kMoreDetailWidgetID,
      {Rule(),
       Fields(kMargin, {{"tsume", "rotation"}, {"aki-before", "aki-after"}, {"jidori", "character-alignment"}})}));
}

WidgetResource EmphasisSection() {
  constexpr KvPoint kToggleGap{2, 0};
  constexpr KvPoint kToggle{28, kRowHeight};
  // The nine toggles take 9 * 28 + 8 * 2 = 268 across; a tenth would need a font row of at least
  // 298.
  return Section(kFullDetailWidgetID, {Rule(),
                                       IconGrid({{}, {kMargin, kMargin}, kToggle, kToggleGap},
                                                {{"normal", "bold", "italic", "underline", "strikethrough", "all-caps",
                                                  "small-caps", "superscript", "subscript"}}),
                                       Fields(kMargin + kRowPitch, {{"case", "position"}, {"ligatures", "no-break"}})});
}

// These controls are in the panel's tree without a visible place. An item made by ItemFor refers
// to its control by id, so a control that has a menu item but no row belongs here.
WidgetResource MenuControls() {
  return Unseen({"discretionary-ligatures",
                 "fractions",
                 "ordinals",
                 "swash",
                 "titling",
                 "contextual-alternates",
                 "slashed-zero",
                 "historical",
                 "stylistic-alternate",
                 "stylistic-alternates",
                 "overlap-swash",
                 "justification-alternates",
                 "stretch-alternates",
                 "figure-style",
                 "positional-form",
                 "stylistic-sets",
                 "glyph-form",
                 "hv-kana",
                 "proportional-metrics",
                 "roman-italics",
                 "tatechuyoko",
                 "warichu",
                 "no-ruby",
                 "grid-tracking",
                 "scale-affects-line-height"});
}

/// The hint shows while the kit, which covers it, is hidden.
WidgetResource PropertiesPanel() {
  // The prefix gives names such as "properties-size", distinct from "size" in the Character panel.
  // Ids get no prefix, so both copies of a control have the same one.
  WidgetResource kit = Section({}, {Fields(kMargin, {{"size", "leading"}, {"case", "tracking"}}, "properties-")});
  kit.boss = kPropertiesKitBoss;
  kit.with = {{IPropertiesPanelActiveKit::kIID, kCharPanelPropPnlActiveKitImpl},
              {kTargetServerIID, kSelectionTargetServerImpl}};
  kit.background = theme::kPanel;
  // The hint takes its frame from the kit, so adding a row to the kit enlarges the hint and the
  // panel with it.
  return {.id = WidgetFor(kPropertiesPanelView),
          .name = "properties",
          .frame = kit.frame,
          .shown = false,
          .children = {{.boss = kStaticTextWidgetBoss,
                        .frame = kit.frame,
                        .text = "Select text to see its properties."_key,
                        .style = {.color = theme::kTextMuted, .align = qynui::Align::kCenter}},
                       kit}};
}

const BossTable kBosses{{.id = kConversionProviderBoss,
                         .serves = IConversionProvider::kService,
                         .with = {{IConversionProvider::kIID, kCharPanelConversionProviderImpl}}}};

// The sections all start at 0, 0 and the panel's height is 0: the code here gives the size of a
// section but not its place in the stack.
const ViewTable kViews{
    {kCharPanelView,
     {.boss = kDetailPanelBoss,
      .id = kCharPanelWidgetID,
      .name = "panel",
      .frame = KvRect::At(0, 0, kWidth, 0),
      .with = {{kTargetServerIID, kSelectionTargetServerImpl}},
      .children = {BasicSection(), ShapeSection(), CJKSection(), EmphasisSection(), MenuControls()}}},
    {kPropertiesPanelView, PropertiesPanel()},
};

const PanelTable kPanels{
    {.view = kControlStripView, .dock = PanelResource::Dock::kTop},
    {.view = kTouchPanelView, .dock = PanelResource::Dock::kTop},
    {.view = kCharPanelView, .title = "Character"_key, .menu = CharPanelMenu()},
    {.view = kPropertiesPanelView, .title = "Properties"_key},
};

}  // namespace
}  // namespace charpanel
