/*
 * Runs groups of check boxes in which each box stands for one kind of a shared attribute, together
 * with two boxes that deal with ruby. `KindBox` compares the kinds found in the text with its own
 * and writes its kind when checked; the boxes of a group never call one another, and are brought
 * into line when each reads the text again. `BoxOf` turns a group's class and a kind into a class
 * that can be made from a boss alone. `CharTatechuyokoObserver` stands apart: it steps in before
 * its base class writes, and puts the box back if the selected text has ruby.
 */
#include "cjk_values.h"
#include "folvane/text/selection.h"
#include "folvane/ui/window.h"
#include "plugin/factory.h"
#include "plugin/observers.h"

namespace {

// Lies below the kinds in `alignment`, which count from 0, so a box with it matches none of them.
constexpr std::int32_t kNoKind = -1;

/// One of a group of boxes, each for one kind of the same attribute. Unchecking a box applies nothing.
class KindBox : public TATriObserver {
 public:
  /// `whenPartly` is shown while only some of the text has the kind.
  KindBox(IKvUnknown* boss, ClassID attribute, std::int32_t kind, TriState whenPartly)
      : TATriObserver(boss, {.attribute = attribute}), kind_(kind), whenPartly_(whenPartly) {}

 protected:
  // Answers whether the box changed. Text without the attribute leaves the box as it was.
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    const Ref box = Query<ITriStateControlData>(this);
    const auto values = target.GetAttributes(Bound().attribute);
    if (!box || values.empty()) return false;

    // Takes `values` to hold one entry for each differing value. For a box of kind 2, the values
    // {2} give on, {2, 3} give `whenPartly_`, and {3} gives off.
    const bool found = std::ranges::count(values, kind_, &Attribute::AsNumber) > 0;
    const TriState state = !found ? TriState::kOff : values.size() == 1 ? TriState::kOn : whenPartly_;
    // Without this test a box that already shows the right state would be set again and reported
    // as changed.
    if (state == box->GetState()) return false;
    box->SetState(state);
    return true;
  }

  // Only a checked box writes. One that is off or mixed answers false and leaves the text alone,
  // so a kind is replaced by checking another box of the group, not by clearing its own.
  bool WidgetToTarget(ITextTargetAttributes& target) override {
    return GetWidgetData() == TriState::kOn && ApplyNumber(target, kind_);
  }

 private:
  const std::int32_t kind_;
  const TriState whenPartly_;
};

// `Base` needs a constructor that takes the boss and a kind, which is why `CharHangObserver`
// accepts a kind too.
template <class Base, std::int32_t kind>
struct BoxOf final : Base {
  explicit BoxOf(IKvUnknown* boss) : Base(boss, kind) {}
};

struct CharHangObserver : KindBox {
  // The default lets the class be made from a boss alone, while `BoxOf` still passes a kind. Text
  // with several alignments shows these boxes as off, not mixed.
  explicit CharHangObserver(IKvUnknown* boss, std::int32_t kind = kNoKind)
      : KindBox(boss, attr::kCharacterAlignment, kind, TriState::kOff) {}
};
IMPLEMENTATION(CharHangObserver);

using CharHangBaselineObserver = BoxOf<CharHangObserver, alignment::kRomanBaseline>;
using CharHangEmCenterObserver = BoxOf<CharHangObserver, alignment::kEmCenter>;
using CharHangEmBottomObserver = BoxOf<CharHangObserver, alignment::kEmBottom>;
using CharHangEmTopObserver = BoxOf<CharHangObserver, alignment::kEmTop>;
using CharHangICFBottomObserver = BoxOf<CharHangObserver, alignment::kICFBottom>;
using CharHangICFTopObserver = BoxOf<CharHangObserver, alignment::kICFTop>;
IMPLEMENTATION(CharHangBaselineObserver);
IMPLEMENTATION(CharHangEmCenterObserver);
IMPLEMENTATION(CharHangEmBottomObserver);
IMPLEMENTATION(CharHangEmTopObserver);
IMPLEMENTATION(CharHangICFBottomObserver);
IMPLEMENTATION(CharHangICFTopObserver);

// Unlike the alignment boxes, these show mixed when only some of the text has the kind, so several
// of them can be mixed at once.
struct CharKentenKindObserver : KindBox {
  CharKentenKindObserver(IKvUnknown* boss, std::int32_t kind)
      : KindBox(boss, attr::kKentenKind, kind, TriState::kMixed) {}
};

using CharKentenNoneObserver = BoxOf<CharKentenKindObserver, kenten::kNone>;
using CharKentenBlackSesameObserver = BoxOf<CharKentenKindObserver, kenten::kBlackSesame>;
using CharKentenWhiteSesameObserver = BoxOf<CharKentenKindObserver, kenten::kWhiteSesame>;
using CharKentenFisheyeObserver = BoxOf<CharKentenKindObserver, kenten::kFisheye>;
using CharKentenBlackCircleObserver = BoxOf<CharKentenKindObserver, kenten::kBlackCircle>;
using CharKentenSmallBlackCircleObserver = BoxOf<CharKentenKindObserver, kenten::kSmallBlackCircle>;
using CharKentenBullseyeObserver = BoxOf<CharKentenKindObserver, kenten::kBullseye>;
using CharKentenBlackTriangleObserver = BoxOf<CharKentenKindObserver, kenten::kBlackTriangle>;
using CharKentenWhiteTriangleObserver = BoxOf<CharKentenKindObserver, kenten::kWhiteTriangle>;
using CharKentenWhiteCircleObserver = BoxOf<CharKentenKindObserver, kenten::kWhiteCircle>;
using CharKentenSmallWhiteCircleObserver = BoxOf<CharKentenKindObserver, kenten::kSmallWhiteCircle>;
using CharKentenCustomObserver = BoxOf<CharKentenKindObserver, kenten::kCustom>;
IMPLEMENTATION(CharKentenNoneObserver);
IMPLEMENTATION(CharKentenBlackSesameObserver);
IMPLEMENTATION(CharKentenWhiteSesameObserver);
IMPLEMENTATION(CharKentenFisheyeObserver);
IMPLEMENTATION(CharKentenBlackCircleObserver);
IMPLEMENTATION(CharKentenSmallBlackCircleObserver);
IMPLEMENTATION(CharKentenBullseyeObserver);
IMPLEMENTATION(CharKentenBlackTriangleObserver);
IMPLEMENTATION(CharKentenWhiteTriangleObserver);
IMPLEMENTATION(CharKentenWhiteCircleObserver);
IMPLEMENTATION(CharKentenSmallWhiteCircleObserver);
IMPLEMENTATION(CharKentenCustomObserver);

/// Checking it also takes the ruby's text away.
class CharRubyNoneObserver final : public KindBox {
 public:
  // `false` converts to kind 0, so the box is on when the ruby attribute is 0 throughout and
  // checking it writes 0.
  explicit CharRubyNoneObserver(IKvUnknown* boss) : KindBox(boss, attr::kRuby, false, TriState::kMixed) {}

 private:
  bool WidgetToTarget(ITextTargetAttributes& target) override {
    // The order matters: the string is emptied only after the base class has written the flag. An
    // unchecked or mixed box stops at the first call, so the ruby text stays.
    return KindBox::WidgetToTarget(target) && target.ApplyAttribute({attr::kRubyString, {}});
  }
};
IMPLEMENTATION(CharRubyNoneObserver);

/// Refuses to be turned on for text with ruby.
class CharTatechuyokoObserver final
    : public BoundObserver<TATriObserver, TextAttrBindingRecord{.attribute = attr::kTatechuyoko}> {
 public:
  using BoundObserver::BoundObserver;

  void Update(const Notification& notification) override {
    // While the box is muted or disabled, the notification is dropped and does not reach the base
    // class either.
    if (IsMuted() || !Query<IControlView>(this)->IsEnabled()) return;
    // The suite is asked for only when the box is being turned on, so turning it off goes straight
    // to the base class, with or without ruby.
    const Ref suite = notification.change == kTrueStateMsg ? QuerySelection<ITextAttributeSuite>() : nullptr;
    if (!suite || !suite->HasRuby()) return BoundObserver::Update(notification);
    // The base class is not called on this path, so nothing is written to the text. The box
    // already shows on and has to be put back, and it is done without a notification, since one
    // would bring the change round to this method again.
    Query<ITriStateControlData>(this)->SetState(lastState_, Notify::kNo);
    // Comes after the reset, so the box shows its former state by the time the message appears.
    CAlert::ErrorAlert("Str_TateRubyConflict"_key);
  }

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    // Must run before the state is saved. The other way round, `lastState_` would hold what the
    // box showed for the previous target, and a refusal would bring that back.
    const bool changed = BoundObserver::TargetToWidget(target);
    lastState_ = GetWidgetData();
    return changed;
  }

  TriState lastState_ = TriState::kOff;
};
IMPLEMENTATION(CharTatechuyokoObserver);

}  // namespace
