/*
 * Carries out character shortcuts on the active selection or opens the matching dialog. Most aki
 * actions come in two parallel ranges, one for each side, whose index picks the amount from one
 * shared table; the other actions are matched one by one. Attribute changes quietly do nothing
 * when the selection cannot take them.
 */
#include "charpanel/actions.h"
#include "cjk_values.h"
#include "folvane/text/text_utils.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/widgets/action.h"
#include "plugin/factory.h"
#include "text_suite.h"

namespace {

constexpr KvReal kAkiByAction[] = {kAutoAki,   aki::kEighth,        aki::kQuarter, aki::kThird,
                                   aki::kHalf, aki::kThreeQuarters, aki::kFull};
// Guards the length alone. The order must be kept in step with both action ranges by hand: index 3
// inserts `aki::kThird` on either side.
static_assert(std::size(kAkiByAction) == kAkiBeforeActions.count && kAkiBeforeActions.count == kAkiAfterActions.count);

void InsertAki(AttributeKey<KvReal> side, KvReal em) {
  const Ref suite = QueryTextAttrSuite();
  if (!suite) return;
  const CmdUtils::SequenceContext sequence("Insert Aki"_key);
  suite->ApplyAttributes({{side, em}});
}

void ResetKerningAndTracking() {
  const Ref suite = QueryTextAttrSuite();
  const auto methods = QueryProviders<IKerningMethod>(IKerningMethod::kService);
  // Without a kerning method nothing is reset, tracking included; the test also guards the call of
  // `front()` below.
  if (!suite || methods.empty()) return;
  const CmdUtils::SequenceContext sequence("Reset Kerning and Tracking"_key);
  suite->ApplyAttributes(
      {{attr::kTracking, 0}, {attr::kKerning, kKernByMethod}, {attr::kKerningMethod, GetClass(*methods.front())}});
}

void OpenMojikumiDialog(IMojikumiPrefs::Mode mode) {
  // The mode is stored before the dialog opens. Without preferences the dialog is opened all the
  // same.
  if (const Ref prefs = QuerySessionPreferences<IMojikumiPrefs>()) prefs->SetMode(mode);
  OpenDialog(kMojikumiDialog);
}

class CharPanelShortcuts final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  void DoAction(ActionID action, IKvUnknown*) override {
    if (const auto index = kAkiBeforeActions.IndexOf(action)) return InsertAki(attr::kAkiBefore, kAkiByAction[*index]);
    if (const auto index = kAkiAfterActions.IndexOf(action)) return InsertAki(attr::kAkiAfter, kAkiByAction[*index]);
    switch (action) {
      case kNoAkiBeforeAction: InsertAki(attr::kAkiBefore, aki::kNone); break;
      case kNoAkiAfterAction: InsertAki(attr::kAkiAfter, aki::kNone); break;
      case kResetKerningAndTrackingAction: ResetKerningAndTracking(); break;
      case kTatechuyokoDialogAction: OpenDialog(kTatechuyokoDialog); break;
      case kRubyDialogAction: OpenDialog(kRubyDialog); break;
      case kWarichuSettingsAction: OpenDialog(kWarichuDialog); break;
      case kGridDialogAction: OpenDialog(kGridDialog); break;
      case kBasicMojikumiAction: OpenMojikumiDialog(IMojikumiPrefs::Mode::kBasic); break;
      case kDetailedMojikumiAction: OpenMojikumiDialog(IMojikumiPrefs::Mode::kDetailed); break;
      default: break;
    }
  }
};
IMPLEMENTATION(CharPanelShortcuts);

}  // namespace
