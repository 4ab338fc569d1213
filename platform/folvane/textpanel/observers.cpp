/*
 * Keeps a panel widget and a text attribute in step through a target server. An observer attaches
 * to the server and to its own widget data, then asks for a first read. A user edit makes it call
 * the server's Write, which calls back into Update with a target to fill; messages in the other
 * direction bring a target to show. Muting keeps these two directions from triggering each other,
 * and the binding's refresh flag decides whether an unchanged number is shown again.
 */
#include "folvane/textpanel/observers.h"

#include <algorithm>
#include <cmath>

#include "folvane/object/implementations.h"
#include "folvane/widgets/field.h"

namespace {

constexpr ImplementationID kBindingImpl = NamedID("TextAttrBinding");
const BossTable kBosses{{.addTo = kBaseWidgetBoss, .with = {{TextAttrBinding::kIID, kBindingImpl}}}};

class Binding final : public CKvUnknown<TextAttrBinding> {
 public:
  using CKvUnknown::CKvUnknown;

  const TextAttrBindingRecord& GetBinding() const override { return record_; }
  void SetBinding(const TextAttrBindingRecord& record) override { record_ = record; }
  bool GetForceRefresh() const override { return forceRefresh_; }
  void SetForceRefresh(bool force) override { forceRefresh_ = force; }

  // Builds a target just to ask it. A widget with no server on itself or a parent doesn't allow
  // unknown values.
  bool IsUnknownAllowed() const override {
    const Ref server = QuerySelfOrParentFor<CTextTargetServer>(this);
    return server && server->CreateTarget()->IsAcceptingUnknownValues();
  }

 private:
  TextAttrBindingRecord record_;
  bool forceRefresh_ = true;
};
HOST_IMPLEMENTATION(Binding);

}  // namespace

// Binds a reference, so the boss must carry TextAttrBinding; the boss table above adds it to
// kBaseWidgetBoss.
TextTargetObserver::TextTargetObserver(IKvUnknown* boss, const TextAttrBindingRecord& binding)
    : CObserver(boss), binding_(*Query<TextAttrBinding>(boss)) {
  binding_.SetBinding(binding);
}

// An IID set in the record wins. Otherwise the order is tri-state, field, then list, so a widget
// that is none of the first two is taken for a list.
KvIID TextTargetObserver::WidgetDataIID() const {
  if (Bound().widgetData != KvIID{}) return Bound().widgetData;
  if (Query<ITriStateControlData>(this)) return ITriStateControlData::kIID;
  return Query<QYFieldView>(this) ? ITextControlData::kIID : IStringListControlData::kIID;
}

void TextTargetObserver::AutoAttach() {
  const Ref server = QueryTargetServer();
  if (!server) return;
  Observe(server, kTextTargetProtocol);
  Observe(this, WidgetDataIID());
  if (Bound().attribute == attr::kStylisticSets) Observe(server, kTargetServerIID);

  const bool unknownAllowed = binding_.IsUnknownAllowed();
  if (const Ref validation = Query<ITextDataValidation>(this)) validation->AllowBlankEntry(unknownAllowed);
  if (auto* box = GetNodeOf<qynui::UI_Checkbox>(this)) box->SetCyclesThroughMixed(unknownAllowed);

  // Must come before Read: a widget attached again would otherwise keep its old text when the
  // number equals the last one shown.
  binding_.SetForceRefresh(true);
  server->Read(*this);
}

void TextTargetObserver::Update(const Notification& notification) {
  if (IsMuted()) return;
  auto* target = notification.protocol == kTextTargetProtocol ? notification.Data<ITextTargetAttributes>() : nullptr;
  if (target && notification.change == kTargetToWidgetMsg) return Read(*target);
  if (target && notification.change == kWidgetToTargetMsg) {
    const auto muted = Mute();
    WidgetToTarget(*target);
    // Makes the server's next notification rewrite the widget even if the attribute kept its
    // value. If a field shows 120 and a refused 501 is typed, the factor is still 1.2; without the
    // flag it would look unchanged and 501 would stay.
    binding_.SetForceRefresh(true);
    return;
  }

  // Counts as an edit only if this widget's own data changed while its view is live.
  const bool edited = notification.protocol == WidgetDataIID() && IsSameBoss(notification.subject, this) &&
                      Query<QYControlView>(this)->IsLive();
  // Write calls back into Update, so this observer must not be muted here, or that call would
  // return at the top and nothing would be written.
  const Ref server = edited || notification.change == kWriteRequestMsg ? QueryTargetServer() : nullptr;
  if (server) server->Write(*this);
}

void TextTargetObserver::Read(const ITextTargetAttributes& target) {
  // Filling the widget changes the data this observer watches; muted, it doesn't take that for an
  // edit.
  const auto muted = Mute();
  TargetToWidget(target);
  if (const Ref number = Query<ITextValue>(this)) number->ReformatText();
}

bool TextTargetObserver::TargetToWidget(const ITextTargetAttributes& target) {
  const auto values = target.GetAttributes(Bound().attribute);
  return values.empty() ? SetWidgetToUnknown() : ApplyAttrToWidget(values.front(), values.size() > 1);
}

// Each step can stop the write: an unknown class or a value that SetAttribute rejects leaves the
// target as it was.
bool TextTargetObserver::WidgetToTarget(ITextTargetAttributes& target) {
  if (WriteUnknown(target)) return true;
  auto attribute = Attribute::Create(Bound().attribute);
  return attribute && SetAttribute(*attribute) && target.ApplyAttribute(*attribute, Bound().strand);
}

bool TextTargetObserver::ApplyNumber(ITextTargetAttributes& target, KvReal number) const {
  auto attribute = Attribute::Create(Bound().attribute);
  return attribute && attribute->SetNumber(number) && target.ApplyAttribute(*attribute, Bound().strand);
}

// Returns false for a widget that is neither tri-state, field nor drop-down.
bool TextTargetObserver::SetWidgetToUnknown() {
  binding_.SetForceRefresh(true);
  if (const Ref box = Query<ITriStateControlData>(this)) {
    // A panel with nothing selected looks calmer with empty boxes than with mixed ones.
    box->SetState(binding_.IsUnknownAllowed() ? TriState::kMixed : TriState::kOff);
  } else if (Query<QYFieldView>(this)) {
    Query<ITextControlData>(this)->SetString({});
  } else if (const Ref list = Query<IDropDownListController>(this)) {
    list->Deselect();
  } else {
    return false;
  }
  return true;
}

bool TextTargetObserver::SetAttributeToUnknown(ITextTargetAttributes& target) {
  bool unknown = false;
  if (const Ref box = Query<ITriStateControlData>(this)) {
    unknown = box->GetState() == TriState::kMixed;
  } else if (Query<QYFieldView>(this)) {
    const Ref number = Query<ITextValue>(this);
    // A blank field means unknown unless its number is a calculated one.
    unknown = Query<ITextControlData>(this)->GetString().IsEmpty() && !(number && number->IsCalculated());
  } else if (const Ref list = Query<IDropDownListController>(this)) {
    unknown = list->GetSelected() == IDropDownListController::kNoSelection;
  }
  return unknown && target.RemoveAttribute(Bound().attribute);
}

bool TextTargetObserver::EnableWidget() {
  Query<IControlView>(this)->Enable();
  return true;
}

bool TextTargetObserver::DisableWidget() {
  Query<IControlView>(this)->Disable();
  return true;
}

bool TARealNumberObserver::ApplyAttrToWidget(const Attribute& attribute, bool mixed) {
  if (mixed) return SetWidgetToUnknown();
  // Returning early leaves the field's text alone when the number is practically the same and no
  // refresh is due.
  if (IsNear(attribute.AsNumber(), lastShown_) && !Binding().GetForceRefresh()) return false;
  lastShown_ = attribute.AsNumber();
  SetWidgetData(lastShown_);
  Binding().SetForceRefresh(false);
  return true;
}

bool TARealNumberObserver::SetAttribute(Attribute& attribute) const {
  const auto value = GetWidgetData();
  return value && IsWithin(*value, Bound().min, Bound().max) && attribute.SetNumber(*value);
}

bool TARealNumberObserver::SetWidgetToUnknown() {
  // NaN equals no number, so nothing shown earlier can pass for the current value.
  lastShown_ = std::numeric_limits<KvReal>::quiet_NaN();
  return TextTargetObserver::SetWidgetToUnknown();
}

void TARealNumberObserver::SetWidgetData(KvReal value) {
  if (const Ref number = Query<ITextValue>(this)) number->SetTextFromValue(value * Bound().factor);
}

// Reverses SetWidgetData: with factor 100 the text 120 becomes 1.2. Text that yields no number
// gives an empty optional, and SetAttribute then refuses.
std::optional<KvReal> TARealNumberObserver::GetWidgetData() const {
  const Ref number = Query<ITextValue>(this);
  const auto shown = number ? number->GetTextAsValue() : std::nullopt;
  return shown ? std::optional(*shown / Bound().factor) : std::nullopt;
}

bool TATriObserver::TargetToWidget(const ITextTargetAttributes& target) {
  const auto values = target.GetAttributes(Bound().attribute);
  if (values.empty()) return SetWidgetToUnknown();
  // Compares truth values, so attributes that differ but read as the same boolean aren't mixed.
  // The base class calls any second value mixed.
  const bool mixed = std::ranges::any_of(
      values, [&](const Attribute& value) { return GetAttrBool(value) != GetAttrBool(values.front()); });
  return ApplyAttrToWidget(values.front(), mixed);
}

bool TATriObserver::ApplyAttrToWidget(const Attribute& attribute, bool mixed) {
  const Ref box = Query<ITriStateControlData>(this);
  if (!box) return false;
  box->SetState(mixed ? TriState::kMixed : GetAttrBool(attribute) ? TriState::kOn : TriState::kOff);
  Binding().SetForceRefresh(false);
  return true;
}

bool TATriObserver::SetAttribute(Attribute& attribute) const {
  return GetWidgetData() != TriState::kMixed && attribute.SetNumber(GetWidgetData() == TriState::kOn ? 1 : 0);
}

TriState TATriObserver::GetWidgetData() const {
  const Ref box = Query<ITriStateControlData>(this);
  return box ? box->GetState() : TriState::kOff;
}
