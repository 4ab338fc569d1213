/*
 * Turns the messages of the axis sliders into a font style and design axes on the text. Update
 * checks a message, HandleAxisChange starts, continues or ends the drag, and a value that need not
 * wait for the timer is stored in the holder and bound under the custom style, where
 * WidgetToTarget looks for it. While the timer runs, ApplyPendingChange sends the latest stored
 * value back through Update. The holder keeps the coordinates and the open command sequence on the
 * same boss as the observer.
 */
#include <cmath>

#include "folvane/fontmenu/deferred_call.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/textpanel/font_observers.h"
#include "folvane/widgets/event_handler.h"
#include "fontmenu/variable_fonts.h"
#include "plugin/factory.h"

using qynui::InteractionPhase;

namespace {

// At 20 ms a tick, a drag changes the text at most about 50 times a second.
constexpr std::chrono::milliseconds kApplyPeriod{20};
constexpr const char* kCustomStyle = "CustomStyle";

class VarFontAuxiliaryInfo final : public CKvUnknown<IVarFontAuxiliaryInfo> {
 public:
  using CKvUnknown::CKvUnknown;

  const FamilyPtr& GetFontFamily() const override { return fontFamily_; }
  void SetFontFamily(FamilyPtr family) override { fontFamily_ = std::move(family); }
  std::int32_t GetAxisCount() const override { return axisCount_; }
  const DesignVector& GetCoordinates() const override { return coordinates_; }

  // Sets the count along with the values, so the two agree; until the first call the count stays
  // -1, which differs from the 0 of an empty vector.
  void SetCoordinates(DesignVector coordinates) override {
    coordinates_ = std::move(coordinates);
    axisCount_ = static_cast<std::int32_t>(coordinates_.size());
  }

  AttributeKey<UID> GetFamilyAttrClass() const override { return attr::kFontFamily; }
  AttributeKey<KvString> GetStyleAttrClass() const override { return attr::kFontStyle; }
  void SetInstanceName(KvString name) override { instanceName_ = std::move(name); }
  KvString GetInstanceName() const override { return instanceName_; }
  void SetCommandSequence(CommandSequence sequence) override { commandSequence_ = std::move(sequence); }
  const CommandSequence& GetCommandSequence() const override { return commandSequence_; }

 private:
  FamilyPtr fontFamily_;
  std::int32_t axisCount_ = -1;
  DesignVector coordinates_;
  KvString instanceName_;
  // Non-null while a drag is open; the observer tests it to know whether there is something to
  // end.
  CommandSequence commandSequence_;
};
IMPLEMENTATION(VarFontAuxiliaryInfo);

class VarFontButtonTip final : public CKvUnknown<ITip> {
 public:
  using CKvUnknown::CKvUnknown;
  KvString GetTipText() const override { return "Variable Font"_key; }
};
IMPLEMENTATION(VarFontButtonTip);

/// Applies what the axis popup reports. During a drag it applies only the latest value at each tick of the timer, all
/// in one undo step; the value that ends the drag comes after that step.
class VarFontSliderObserver final : public CFontStyleObserver {
 public:
  explicit VarFontSliderObserver(IKvUnknown* boss)
      : CFontStyleObserver(boss, {.attribute = attr::kFontStyle, .widgetData = kAxisValueProtocol}),
        holder_(*Query<IVarFontAuxiliaryInfo>(boss)) {
    SetData<IFontAttrClassData>(boss, {holder_.GetFamilyAttrClass(), holder_.GetStyleAttrClass()});
  }

  // A popup that closes during a drag must end it here, or the timer and the open sequence would
  // outlive the attachment.
  void AutoDetach() override {
    if (holder_.GetCommandSequence()) EndInteraction();
    CFontStyleObserver::AutoDetach();
  }

  void Update(const Notification& notification) override {
    if (notification.protocol == kTextTargetProtocol) return CFontStyleObserver::Update(notification);
    const auto* change = notification.Data<const AxisValueChange>();
    const bool isAxisMessage =
        notification.protocol == kAxisValueProtocol &&
        (notification.change == kAxisValueChangedMsg || notification.change == kAxisValueChangingMsg);
    if (!isAxisMessage || !change || change->kind > InteractionPhase::kCancelled) return;
    // Tested before the vector is indexed; with no coordinates every index fails here.
    if (change->axisIndex >= holder_.GetCoordinates().size()) {
      // The font may have gone during a drag, whose sequence must still end.
      if (change->kind >= InteractionPhase::kEnds && holder_.GetCommandSequence()) EndInteraction();
      return;
    }

    HandleAxisChange(*change);
    if (IsWaitingForTimer()) return;
    DesignVector coordinates = holder_.GetCoordinates();
    // Rounds to the nearest fixed-point step, with halves going up: a product of 10.5 gives 11,
    // and -10.5 gives -10.
    coordinates[change->axisIndex] = static_cast<Fixed>(std::floor(change->value * kFixedOne + 0.5));
    holder_.SetCoordinates(coordinates);
    BindExtraAxesInfo(kCustomStyle, std::move(coordinates));
    CFontStyleObserver::Update(notification);
  }

 private:
  static Ref<IDeferredCallService> Calls() { return QuerySession<IDeferredCallService>(); }
  // Inside the callback this is false although the timer runs, which is what lets the replayed
  // value through Update.
  static bool IsWaitingForTimer() { return Calls()->IsTimerRunning() && !Calls()->IsInCallback(); }

  static void ApplyPendingChange(const std::any& object) {
    const auto* named = std::any_cast<WeakRef<VarFontSliderObserver>>(&object);
    const Ref observer = named ? named->Lock() : nullptr;
    if (!observer) return;
    // Copied, so that the message points at a value that stays the same even if pendingChange_ is
    // written during the broadcast.
    const AxisValueChange change = observer->pendingChange_;
    // Without this flag the replayed value would count as waiting and be requested again instead
    // of applied.
    Calls()->SetInCallback(true);
    Broadcast(observer, kAxisValueChangedMsg, kAxisValueProtocol, &change);
    Calls()->SetInCallback(false);
    Calls()->CallDone();
  }

  void HandleAxisChange(const AxisValueChange& change) {
    switch (change.kind) {
      case InteractionPhase::kBegins:
        // A second begin without an end keeps the sequence that is already open.
        if (!holder_.GetCommandSequence()) holder_.SetCommandSequence(std::make_unique<CmdUtils::SequenceContext>());
        Calls()->StartTimer(ApplyPendingChange, kApplyPeriod, IDeferredCallService::Pace::kAtNextTick);
        break;
      case InteractionPhase::kContinues:
        if (!IsWaitingForTimer()) return;
        // Passes no value: the callback reads pendingChange_ when it runs, so of three moves
        // between two ticks the third is applied.
        Calls()->RequestCall(WeakRef(this));
        break;
      case InteractionPhase::kEnds:
      case InteractionPhase::kCancelled: EndInteraction(); break;
    }
    pendingChange_ = change;
  }

  void EndInteraction() {
    // Once the timer has stopped, IsWaitingForTimer is false and Update applies the final value
    // directly.
    Calls()->StopTimer();
    holder_.SetCommandSequence(nullptr);
  }

  bool TargetToWidget(const ITextTargetAttributes&) override { return true; }

  bool WidgetToTarget(ITextTargetAttributes& target) override {
    const FontAttrClasses classes = GetData<IFontAttrClassData>(this);
    const auto uid = target.GetOnly(classes.family);
    const FamilyPtr family = uid ? QuerySession<IFontMgr>()->QueryFamily(*uid) : nullptr;
    const auto custom = GetExtraAxesInfo().find(kCustomStyle);
    // A style without a name would leave the text without a font.
    if (!family || custom == GetExtraAxesInfo().end()) return false;

    const DesignVector& coordinates = custom->second;
    const KvString style = MakeStyleName(*family, coordinates, holder_.GetInstanceName());
    return WidgetToTargetApplyAttr(target, {{classes.style, style}, {attr::kDesignAxes, coordinates}});
  }

  bool WidgetToTargetApplyAttr(ITextTargetAttributes& target, const AttributeBossList& attributes) const {
    for (const Attribute& attribute : attributes) target.ApplyAttribute(attribute, Bound().strand);
    return true;
  }

  IVarFontAuxiliaryInfo& holder_;  ///< On this object's boss.
  AxisValueChange pendingChange_;
};
IMPLEMENTATION(VarFontSliderObserver);

}  // namespace
