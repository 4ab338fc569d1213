/*
 * Shows one font trait, bold or italic, as a tri-state and writes it back. Reading resolves family
 * and style pairs to faces and counts those with the trait. Writing looks in the same family for
 * the nearest face with the wanted trait, then applies its style name to the target, or run by run
 * to the selection when several fonts are involved.
 */
#include "folvane/textpanel/font_trait_observer.h"

#include "folvane/fonts/font_mgr.h"
#include "folvane/text/selection.h"

namespace {

constexpr int kRegularWeight = 400;
constexpr int kLightestBold = 600;
constexpr int kBoldWeight = 700;

const StringTable kStrings{{"Change Font Style", "", "フォントスタイルの変更"}};

// A null font has neither trait. Weight 600 already counts as bold, so switching bold on leaves a
// 600 face alone.
bool Has(const FontPtr& font, FontStyleTrait trait) {
  return font && (trait == FontStyleTrait::kBold ? font->GetInfo().weight >= kLightestBold : font->GetInfo().italic);
}

FontPtr FaceOf(const FontReference& font) { return QuerySession<IFontMgr>()->QueryFace(font.family, font.style); }

/// What gives the font the trait or takes it away. Empty when the font is to stay.
AttributeBossList Switch(const FontReference& font, FontStyleTrait trait, bool on) {
  const FontPtr face = FaceOf(font);
  if (!face || Has(face, trait) == on) return {};

  // Starting from the current face keeps the other trait: taking bold from a bold italic asks for
  // weight 400 with italic still true.
  IKvFont::Info wanted = face->GetInfo();
  if (trait == FontStyleTrait::kBold) wanted.weight = on ? kBoldWeight : kRegularWeight;
  if (trait == FontStyleTrait::kItalic) wanted.italic = on;
  const FontPtr nearest = QuerySession<IFontMgr>()->QueryFamily(font.family)->QueryNearestFace(wanted);
  // In a family without an italic the nearest face fails this test, and the font stays as it is.
  if (Has(nearest, trait) != on) return {};
  return {{attr::kFontStyle, nearest->GetStyleName()}, {attr::kDesignAxes, {}}};
}

bool SwitchEachRun(FontStyleTrait trait, bool on) {
  std::vector<AttributeEdit> edits;
  for (const AttributeRun& run : QuerySelection<ITextAttributeSuite>()->GetRuns()) {
    AttributeBossList change = Switch({run[attr::kFontFamily], run[attr::kFontStyle]}, trait, on);
    if (!change.IsEmpty()) edits.push_back({run.range, std::move(change)});
  }
  const CmdUtils::SequenceContext sequence("Change Font Style"_key);
  return !edits.empty() && CmdUtils::ProcessCommand(QueryActiveStory()->ApplyCmd(std::move(edits)));
}

}  // namespace

bool TAFontTraitObserver::TargetToWidget(const ITextTargetAttributes& target) {
  const auto fonts = FontsOf(target);
  if (fonts.empty()) return SetWidgetToUnknown();
  // One of three fonts with the trait gives mixed, three of three gives on.
  const auto count = std::ranges::count_if(fonts, [&](const FontReference& font) { return Has(FaceOf(font), trait_); });
  Query<ITriStateControlData>(this)->SetState(count == 0                   ? TriState::kOff
                                              : count == std::ssize(fonts) ? TriState::kOn
                                                                           : TriState::kMixed);
  return true;
}

bool TAFontTraitObserver::WidgetToTarget(ITextTargetAttributes& target) {
  const auto fonts = FontsOf(target);
  if (fonts.empty() || GetWidgetData() == TriState::kMixed) return false;
  const bool on = GetWidgetData() == TriState::kOn;
  // A target gives all of its text the same value.
  if (fonts.size() > 1) return SwitchEachRun(trait_, on);

  bool applied = false;
  // With |= the axes are applied even after the style name was accepted.
  for (const Attribute& attribute : Switch(fonts.front(), trait_, on)) applied |= target.ApplyAttribute(attribute);
  return applied;
}
