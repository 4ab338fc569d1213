/*
 * Holds the one list of character controls, from which panels, bars, dialogs and menus take
 * copies. Four functions describe the controls by group; AllControls joins the groups and numbers
 * the controls that have no id. Control finds a control by name and returns a copy for the layout
 * code to rename and place, and ItemFor makes a menu item from the same description. Because the
 * id is copied too, a control has the same id wherever it appears, while its name may get a
 * prefix.
 */
#include <stdexcept>

#include "charpanel/ids.h"
#include "charpanel/layout.h"
#include "folvane/object/data.h"
#include "folvane/object/observer.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/panels.h"
#include "plugin/implementation_ids.h"

// Each character control, described once for all the places that show it.

namespace charpanel {
namespace {

using Unit = NumberFormat::Unit;
using Controls = std::vector<WidgetResource>;

/// A control without an identifier of its own gets the next of these.
constexpr WidgetID kFirstControlID{0x690000};

constexpr NumberFormat kThousandthsOfEm{.minimum = -1000, .maximum = 10000, .step = 10, .decimals = 1};
// The minimum is 1, so a scale of zero is out of range.
constexpr NumberFormat kScale{Unit::kPercent, 1, 1000};
// Used by both the jidori field and the grid jidori field, so a new limit applies to the two
// alike.
constexpr NumberFormat kJidori{.minimum = 0, .maximum = 20, .decimals = 0};

// The icon also decides how IconGrid shows a control: a check box with an icon becomes a toggle
// button, one without keeps its label as text. The extra entries go after those the control
// already has, such as its observer.
WidgetResource Shown(std::string_view icon, WidgetResource control, std::initializer_list<BossEntry> with = {}) {
  control.icon = icon;
  control.with.insert(control.with.end(), with);
  return control;
}

// Takes the first list by value and extends that copy, so the shared list of presets stays as it
// is for the next control.
std::vector<KvString> Prepended(std::vector<KvString> first, const std::vector<KvString>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// A field given presets becomes a combo box, and one without becomes a plain number field, as
// baseline shift, skew and auto leading do. The label is stored as the tip, and the layout decides
// whether it is shown as text.
Controls NumberControls() {
  // Leading offers these 14 sizes after two entries of its own, 16 in all; a size added here shows
  // up in both lists.
  const std::vector<KvString> sizes{"6 pt",  "8 pt",  "9 pt",  "10 pt", "11 pt", "12 pt", "14 pt",
                                    "18 pt", "24 pt", "30 pt", "36 pt", "48 pt", "60 pt", "72 pt"};
  const std::vector<KvString> spacings{"-100", "-75", "-50", "-25", "-10", "-5",  "0",
                                       "5",    "10",  "25",  "50",  "75",  "100", "200"};
  const std::vector<KvString> scales{"25%", "50%", "75%", "90%", "100%", "110%", "125%", "150%", "175%", "200%"};
  return {
      Shown("font-size", NumberField("size", "Font Size"_key, kCharSizeObserverImpl, {Unit::kPoints}, sizes),
            {{ITextValue::kIID, kCCharSizeTextValueImpl}, {IStringData::kIID, kCharSizeDDLStringDataImpl}}),
      Shown("char-leading",
            NumberField("leading", "Leading"_key, kCharLeadingObserverImpl, {Unit::kPoints, 0, 5000},
                        Prepended({"Auto"_key, "-"}, sizes)),
            {{IComboBoxCalculatedValue::kIID, kCharLeadingCBCalcValueImpl}}),
      Shown(
          "char-kerning",
          NumberField("kerning", "Kerning"_key, kCharKerningObserverImpl, kThousandthsOfEm, Prepended({"-"}, spacings)),
          {{IComboBoxCalculatedValue::kIID, kCharPairKernCBCalcValueImpl},
           {ITextDataValidation::kIID, kCharKerningValidationImpl},
           {IClassIDListData::kIID, kClassIDListDataImpl},
           {kKerningNumbersAllowedIID, kBoolDataImpl}}),
      Shown("char-tracking",
            NumberField("tracking", "Tracking"_key, kCharTrackingObserverImpl, kThousandthsOfEm, spacings)),
      Shown("char-vertical-scale",
            NumberField("vertical-scale", "Vertical Scale"_key, kCharHeightObserverImpl, kScale, scales)),
      Shown("char-horizontal-scale",
            NumberField("horizontal-scale", "Horizontal Scale"_key, kCharWidthObserverImpl, kScale, scales)),
      Shown("char-baseline-shift", NumberField("baseline-shift", "Baseline Shift"_key, kCharBaseLineObserverImpl,
                                               {Unit::kPoints, -5000, 5000})),
      Shown("char-skew", NumberField("skew", "Skew"_key, kCharFontSkewObserverImpl, {Unit::kDegrees, -85, 85})),
      Shown("char-auto-leading",
            NumberField("auto-leading", "Auto Leading"_key, kAutoLeadingObserverImpl, {Unit::kPercent, 0, 500})),
  };
}

// The first nine are check boxes with icons, which a grid shows as toggle buttons and a form as
// check boxes with labels. Ligatures and No Break have no icon and keep their label in a grid too.
Controls EmphasisControls() {
  return {
      Shown("char-normal", CheckBox("normal", "Normal"_key, kCharNormalObserverImpl)),
      Shown("char-bold", CheckBox("bold", "Bold"_key, kCharBoldObserverImpl)),
      Shown("char-italic", CheckBox("italic", "Italic"_key, kCharItalicObserverImpl)),
      Shown("char-underline", CheckBox("underline", "Underline"_key, kCharUnderlineObserverImpl)),
      Shown("char-strikethrough", CheckBox("strikethrough", "Strikethrough"_key, kCharStrikedObserverImpl)),
      Shown("char-all-caps", CheckBox("all-caps", "All Caps"_key, kCharCapsObserverImpl)),
      Shown("char-small-caps", CheckBox("small-caps", "Small Caps"_key, kCharSmallCapsObserverImpl)),
      Shown("char-superscript", CheckBox("superscript", "Superscript"_key, kCharSuperScriptObserverImpl)),
      Shown("char-subscript", CheckBox("subscript", "Subscript"_key, kCharSubScriptObserverImpl)),
      CheckBox("ligatures", "Ligatures"_key, kCharLigatureObserverImpl),
      CheckBox("no-break", "No Break"_key, kCharNoBreakObserverImpl),
      DropDown("kerning-method", "Kerning"_key, kCharPairKernObserverImpl),
      Shown("char-case", DropDown("case", "Case"_key, kCharCaseObserverImpl,
                                  {"Normal"_key, "Small Caps"_key, "All Caps"_key, "Caps to Small"_key})),
      Shown("char-position", DropDown("position", "Position"_key, kCharPositionObserverImpl,
                                      {"Normal"_key, "Superscript"_key, "Subscript"_key, "Superior"_key, "Inferior"_key,
                                       "Numerator"_key, "Denominator"_key})),
  };
}

// None of these has an icon. Their labels still matter when they are not shown, because ItemFor
// takes the text of a menu item from the tip.
Controls OpenTypeControls() {
  return {
      CheckBox("discretionary-ligatures", "Discretionary Ligatures"_key, kOTDiscLigCBObserverImpl),
      CheckBox("fractions", "Fractions"_key, kOTFractionsCBObserverImpl),
      CheckBox("ordinals", "Ordinals"_key, kOTOrdinalCBObserverImpl),
      CheckBox("swash", "Swash"_key, kOTSwashCBObserverImpl),
      CheckBox("titling", "Titling Alternates"_key, kOTTitlingCBObserverImpl),
      CheckBox("contextual-alternates", "Contextual Alternates"_key, kOTContextAltCBObserverImpl),
      CheckBox("slashed-zero", "Slashed Zero"_key, kOTSlashZeroCBObserverImpl),
      CheckBox("historical", "Historical Forms"_key, kOTHistoricalCBObserverImpl),
      CheckBox("stylistic-alternate", "First Stylistic Alternate"_key, kOTStylisticAltCBObserverImpl),
      CheckBox("stylistic-alternates", "Stylistic Alternates"_key, kOTStylisticAlternatesCBObserverImpl),
      CheckBox("overlap-swash", "Overlap Swash"_key, kOTOverlapswashCBObserverImpl),
      CheckBox("justification-alternates", "Justification Alternates"_key, kOTJustificationAlternatesCBObserverImpl),
      CheckBox("stretch-alternates", "Stretched Alternates"_key, kOTStretchAlternatesCBObserverImpl),
      DropDown("figure-style", "Figure Style"_key, kOTFigureStyleObserverImpl,
               {"Tabular Lining"_key, "Proportional Oldstyle"_key, "Proportional Lining"_key, "Tabular Oldstyle"_key,
                "Default Figures"_key}),
      DropDown("positional-form", "Positional Form"_key, kOTPositionFormObserverImpl,
               {"General Form"_key, "Automatic Form"_key, "Initial Form"_key, "Medial Form"_key, "Final Form"_key,
                "Isolated Form"_key}),
      {.boss = kMenuButtonWidgetBoss,
       .id = kStylisticSetsWidgetID,
       .name = "stylistic-sets",
       .text = "Choose Sets"_key,
       .tip = "Stylistic Sets"_key,
       .with = {{IObserver::kIID, kOTStylisticSetMenuObserverImpl}, {IIntData::kIID, kIntDataImpl}}},
  };
}

// The descriptions leave the locale open and the loop at the end sets it, so a control added to
// this list is limited to CJK without further work. Controls for other locales belong in another
// group.
Controls CJKControls() {
  const std::vector<KvString> spacings{"Auto"_key,   "-",          "No Space"_key, "1/8 em"_key, "1/4 em"_key,
                                       "1/3 em"_key, "1/2 em"_key, "3/4 em"_key,   "1 em"_key};
  Controls controls{
      Shown("char-tsume", NumberField("tsume", "Tsume"_key, kCharTsumeObserverImpl, {Unit::kPercent, 0, 100},
                                      {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"})),
      Shown("char-rotation", NumberField("rotation", "Rotation"_key, kCharRotationObserverImpl,
                                         {Unit::kDegrees, -360, 360}, {"-90°", "-45°", "0°", "45°", "90°", "180°"})),
      Shown("char-jidori", NumberField("jidori", "Jidori"_key, kCharJidoriObserverImpl, kJidori)),
      NumberField("grid-jidori", "Grid Jidori"_key, kGridJidoriObserverImpl, kJidori),
      Shown("char-aki-before",
            DropDown("aki-before", "Aki Before"_key, kCharMojikumiBeforeSpacingObserverImpl, spacings)),
      Shown("char-aki-after", DropDown("aki-after", "Aki After"_key, kCharMojikumiAfterSpacingObserverImpl, spacings)),
      Shown("char-alignment", DropDown("character-alignment", "Character Alignment"_key, kCharacterAlignObserverImpl,
                                       {"Roman Baseline"_key, "Em Box Top"_key, "Em Box Center"_key,
                                        "Em Box Bottom"_key, "ICF Top"_key, "ICF Bottom"_key})),
      DropDown("glyph-form", "Glyph Form"_key, kAlternateGlyphObserverImpl,
               {"Standard Form"_key, "Traditional Form"_key, "Expert Form"_key, "JIS 78 Form"_key, "JIS 83 Form"_key,
                "NLC Form"_key, "JIS 90 Form"_key, "JIS 04 Form"_key, "Half Width"_key, "Third Width"_key,
                "Quarter Width"_key, "Proportional Width"_key, "Full Width"_key}),

      CheckBox("tatechuyoko", "Tatechuyoko"_key, kCharTatechuyokoObserverImpl),
      CheckBox("warichu", "Warichu"_key, kCharWarichuObserverImpl),
      CheckBox("no-ruby", "No Ruby"_key, kCharRubyNoneObserverImpl),
      CheckBox("hv-kana", "Use H or V Kana"_key, kTAOTFHVKanaObserverImpl),
      CheckBox("proportional-metrics", "Use Proportional Metrics"_key, kTAOTFProportionalObserverImpl),
      CheckBox("roman-italics", "Roman Italics"_key, kTAOTFRomanItalicsObserverImpl),
      CheckBox("grid-tracking", "Adjust Tracking with Grid"_key, kCJKGridTrackingObserverImpl),
      CheckBox("scale-affects-line-height", "Adjust Line Height with Scale"_key, kScaleAffectsLineHeightObserverImpl),
  };
  // The mark is part of the description, so it goes along with the copies from Control and into
  // the menu items from ItemFor.
  for (WidgetResource& control : controls) control.locale = OnlyIn::kCJK;
  return controls;
}

// The order of the groups, and of the controls in them, determines the ids. A control inserted in
// the middle raises the generated numbers of those after it, so code must not rely on a fixed
// number for one of them.
Controls AllControls() {
  Controls all;
  for (const Controls& group : {NumberControls(), EmphasisControls(), OpenTypeControls(), CJKControls()})
    all.insert(all.end(), group.begin(), group.end());
  // The nine number controls get 0x690000 to 0x690008, so "normal" gets 0x690009.
  auto next = ToNumber(kFirstControlID);
  for (WidgetResource& control : all) {
    // A control with its own id is passed over and uses up no number: "positional-form" gets
    // 0x690025, "stylistic-sets" keeps its id, and "tsume" follows with 0x690026.
    if (control.id == WidgetID{}) control.id = WidgetID{next++};
  }
  return all;
}

// The menu is tied to its button by the id, so the description of "stylistic-sets" must keep
// setting kStylisticSetsWidgetID itself and not take a generated one.
const MenuTable kStylisticSetMenu(kStylisticSetsWidgetID, StylisticSetItems());

}  // namespace

WidgetResource Control(std::string_view name) {
  // Built at the first call and kept until the program ends. Tables of views in other source files
  // are initialized before main in no fixed order between files, so a list at namespace scope
  // might not exist yet when one of them needs it.
  static const Controls controls = AllControls();
  // The first match wins, so a second control with the same name would not be found. The name must
  // be the plain one: "size" is in the list, "strip-size" is not.
  const auto found = std::ranges::find(controls, name, &WidgetResource::name);
  // If a table at namespace scope is being initialized, nothing can catch this and the program
  // ends at startup, so a misspelled name does not go unnoticed.
  if (found == controls.end()) throw std::logic_error("there is no control named " + std::string(name));
  // Returns a copy, which callers change freely: they give it a prefix, a frame and sometimes
  // another boss, while the list stays constant.
  return *found;
}

MenuResource ItemFor(std::string_view name) {
  const WidgetResource control = Control(name);
  // For "swash" this gives the text "Swash" and the id 0x69001A, which copies of that control
  // carry too. The locale goes along, so a CJK control gets a CJK item.
  return {.text = control.tip, .widget = control.id, .locale = control.locale};
}

}  // namespace charpanel
