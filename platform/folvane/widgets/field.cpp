/*
 * Builds a field from an edit box, an optional drop-down list and, for numbers, two nudge buttons,
 * and turns what is typed into a value. A finished entry goes through CommitText: it is tried
 * first as a calculated choice from the list, then validated, then set through ITextControlData,
 * which updates the text, the list's mark and the observers. Number fields also keep a control
 * state that decides whether their value comes from the text or from a stored calculated number.
 * The child widgets hold the text and the list, so Configure has to run before other methods look
 * them up.
 */
#include "folvane/widgets/field.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "folvane/textpanel/observers.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/views.h"

namespace {

using State = ITextValue::TextControlState;
using Unit = NumberFormat::Unit;

constexpr KvReal kArrowWidth = 20;
constexpr KvReal kNudgeWidth = 14;
constexpr int kLargeNudge = 10;

struct UnitSuffix {
  Unit unit;
  std::string_view text;  ///< The first of each unit is the one that is shown.
  // Points for one of the typed unit, so "10 mm" becomes 10 * 72 / 25.4, about 28.35 points. Rows
  // that need no conversion keep 1.
  KvReal size = 1;
};

// Row order matters: GetFormattedString takes the first row of a unit, so moving " mm" above " pt"
// would put the wrong suffix on a number that is still in points.
constexpr UnitSuffix kSuffixes[] = {
    {Unit::kPoints, " pt"},
    {Unit::kPoints, " mm", 72 / 25.4},
    {Unit::kPoints, " cm", 72 / 2.54},
    {Unit::kPoints, " in", 72},
    {Unit::kPercent, "%"},
    {Unit::kDegrees, "°"},
};

const StringTable kStrings{
    {"InvalidNumberError", "Enter a number.", "数値を入力してください。"},
    {"The value must be between ^1 and ^2.", "", "^1 から ^2 の範囲で入力してください。"},
};

// The lookup is dereferenced unchecked, so the edit box must already have been added to the field.
qynui::UI_TextEdit& EditOf(const IKvUnknown& field) {
  return *GetNodeOf<qynui::UI_TextEdit>(FindWidget(field, kFieldEditBoxWidgetID));
}

/// Moves the list's mark without touching the field's text.
void MarkItem(const IKvUnknown& field, int index) {
  // A field without a drop-down has nothing to mark. The index may be kNotFound, which
  // FieldTextData passes on when its text is not in the list.
  if (const Ref controller = FindWidget<CDropDownListController>(field, kFieldDropDownWidgetID))
    controller->MarkSelected(index);
}

/// A number without a sign, with blanks around it, or nothing, which is 0.
std::optional<KvReal> ParseUnsignedPart(std::string_view text) {
  const KvString trimmed = KvString(text).StripWhiteSpace();
  const std::string part = trimmed.Utf8();
  if (part.empty()) return 0.0;
  // ParsePicas has already taken the sign, so another one, as in "1p-6" or "--1p6", makes the
  // entry invalid.
  if (part.starts_with('-')) return std::nullopt;
  KvReal number = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number, std::chars_format::fixed);
  // from_chars stops at the first character it can't use, so "6x" is caught by comparing the end.
  // It also reads "inf" and "nan", which the finite check turns down.
  if (error != std::errc() || end != part.data() + part.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

/// Picas and points as a typesetter types them: "2p", "1p6" or "p9", with a minus before the whole.
std::optional<KvReal> ParsePicas(std::string_view entry) {
  constexpr KvReal kPointsPerPica = 12;
  const bool negative = entry.starts_with('-');
  if (negative) entry.remove_prefix(1);
  const std::size_t mark = entry.find_first_of("pP");
  // As before a plain number, the minus stands right before the value; and a p alone is no length.
  const std::size_t bare = KvString(entry).StripWhiteSpace().Utf8().size();
  // The entry arrives stripped, so a blank at its front must have followed the sign: "- 1p6"
  // leaves " 1p6", 4 characters against 3 without the blank, and is refused.
  if (mark == std::string_view::npos || bare != entry.size() || bare == 1) return std::nullopt;
  const auto picas = ParseUnsignedPart(entry.substr(0, mark));
  // The cut is at the first p, so a second one fails here: "1p2p3" leaves "2p3", which is no
  // number.
  const auto points = ParseUnsignedPart(entry.substr(mark + 1));
  if (!picas || !points) return std::nullopt;
  // "1p6" gives 1 * 12 + 6 = 18 points and "-1p6" gives -18. "p9" gives 9, since the empty part
  // before the mark counts as 0.
  const KvReal length = *picas * kPointsPerPica + *points;
  return negative ? -length : length;
}

int IndexOf(const IKvUnknown& field, const KvString& text) {
  const Ref list = Query<IStringListControlData>(field);
  return list ? list->GetIndex(text) : IStringListControlData::kNotFound;
}

/// The list's own spelling of what was typed in any case.
KvString AsListed(const IKvUnknown& field, const KvString& typed) {
  const Ref list = Query<IStringListControlData>(field);
  // Both sides are compared in upper case, so "AUTO" comes back as "Auto" if the list spells it
  // that way. The first match wins, and text that matches nothing is returned as typed.
  const KvString upper = typed.ToUpper();
  for (int i = 0; list && i < list->Length(); ++i) {
    if (list->GetString(i).ToUpper() == upper) return list->GetString(i);
  }
  return typed;
}

}  // namespace

std::optional<KvReal> CMeasurementTextValue::GetTextAsValue() const {
  const qynui::UI_TextEdit& edit = EditOf(*this);
  // In a calculated state the box may show a word or a number in brackets, which ParseString can't
  // read, so the stored number is used until the user edits the text.
  return state_ == State::kNormal || edit.IsEdited() ? ParseString(edit.GetValue()) : GetData<IRealData>(this);
}

void CMeasurementTextValue::SetTextFromValue(KvReal value, Notify notify) {
  // Going through SetString also puts the field back in the normal state, so a calculated field
  // stops being calculated once a value is set here.
  Query<ITextControlData>(this)->SetString(GetFormattedString(value), notify);
}

void CMeasurementTextValue::SetControlState(State state) {
  // Disabled is not stored as a state of its own. GetControlState derives it from the view, so
  // enabling the view again needs no reset here.
  state_ = state == State::kDisabled ? State::kNormal : state;
  ReformatText();
}

State CMeasurementTextValue::GetControlState() const {
  // A calculated state is reported even while the view is disabled; only a normal field answers
  // kDisabled.
  return state_ == State::kNormal && !Query<IControlView>(this)->IsEnabled() ? State::kDisabled : state_;
}

void CMeasurementTextValue::ReformatText() {
  const Ref calculation = Query<IComboBoxCalculatedValue>(this);
  if (state_ == State::kNormal || !calculation) return;
  // Writes to the edit box directly because SetString would switch the state back to normal. The
  // box shows the calculated word if there is no number, or else the number in brackets, which
  // marks it as not typed.
  EditOf(*this).SetValue(calculation->HasNoCalculatedValue()
                             ? calculation->GetCalculatedString()
                             : "(" + GetFormattedString(calculation->GetCalculatedValue()) + ")");
}

std::optional<KvReal> CMeasurementTextValue::ParseString(const KvString& text) const {
  std::string entry = text.StripWhiteSpace().Utf8();
  // The parser takes a minus but no plus, and a number has one sign at most.
  if (entry.starts_with('+')) {
    entry.erase(0, 1);
    // Without this check "+-5" would be read as -5, because the parser accepts the minus that is
    // left.
    if (entry.starts_with('-')) return std::nullopt;
  }
  KvReal number = 0;
  const auto [end, error] =
      std::from_chars(entry.data(), entry.data() + entry.size(), number, std::chars_format::fixed);
  if (error == std::errc() && std::isfinite(number)) {
    // The rest is read up to the terminating null of `entry`, so that string must stay unchanged
    // while `end` is in use. For "10 mm" the rest is "MM".
    const KvString rest = KvString(end).StripWhiteSpace().ToUpper();
    if (rest.IsEmpty()) return number;
    for (const UnitSuffix& suffix : kSuffixes) {
      // Only suffixes of the field's own unit count: "5 mm" is refused in a percent field. A bare
      // number has already been returned as being in the field's unit.
      if (suffix.unit == format_.unit && KvString(suffix.text).StripWhiteSpace().ToUpper() == rest)
        return number * suffix.size;
    }
  }
  // Reached by "1p6", whose leading 1 parses but whose rest "P6" is no suffix, and by "p9", which
  // does not start with a number. Empty text ends here too and gives no value.
  return format_.unit == Unit::kPoints ? ParsePicas(entry) : std::nullopt;
}

KvString CMeasurementTextValue::GetFormattedString(KvReal value) const {
  const auto* suffix = std::ranges::find(kSuffixes, format_.unit, &UnitSuffix::unit);
  // A unit with no row in the table is shown as a bare number.
  return StringUtils::FormatNumber(value, format_.decimals) +
         KvString(suffix == std::end(kSuffixes) ? "" : suffix->text);
}

void CMeasurementTextValue::ReadWrite(IKvStream& stream) {
  // The same calls serve reading and writing, so their order is the stored layout: unit, minimum,
  // maximum, step, decimals. Changing it would misread fields stored before.
  stream.XferID(format_.unit);
  for (KvReal* number : {&format_.minimum, &format_.maximum, &format_.step}) stream.XferReal(*number);
  stream.XferInt32(format_.decimals);
}

bool CTextDataValidation::IsEntryLegal() {
  // The text comes straight from the edit box, which lets CommitText check an entry before setting
  // it. The outcome stays in `error_` for GetErrorString, so this method has to run first.
  const KvString text = Query<ITextControlData>(this)->GetString().StripWhiteSpace();
  const auto value = Query<ITextValue>(this)->ParseString(text);
  if (text.IsEmpty()) {
    error_ = blankAllowed_ ? Error::kNone : Error::kBlank;
  } else {
    error_ = !value ? Error::kNotANumber : IsValueLegal(*value) ? Error::kNone : Error::kOutOfRange;
  }
  return error_ == Error::kNone;
}

KvString CTextDataValidation::GetErrorString() const {
  if (error_ == Error::kNotANumber) return "InvalidNumberError"_key;
  // A blank entry that is not allowed gives an empty string, and CommitText then restores the old
  // text without an alert.
  return error_ == Error::kOutOfRange ? GetRangeErrorString() : KvString();
}

// A field bound to an attribute accepts no more than its binding does, so the attribute's limits are said once, in the
// binding, and the field shows them in its own units.
KvReal CTextDataValidation::GetLowerLimit() const {
  const KvReal own = Query<ITextValue>(this)->GetFormat().minimum;
  const Ref binding = Query<TextAttrBinding>(this);
  // The tighter limit wins. With an own minimum of 0 and a binding minimum of 0.1 at factor 100,
  // the field accepts values from 10.
  return binding ? std::max(own, binding->GetBinding().min * binding->GetBinding().factor) : own;
}

KvReal CTextDataValidation::GetUpperLimit() const {
  const KvReal own = Query<ITextValue>(this)->GetFormat().maximum;
  const Ref binding = Query<TextAttrBinding>(this);
  // With an own maximum of 1000 and a binding maximum of 5 at factor 100, the limit is 500.
  return binding ? std::min(own, binding->GetBinding().max * binding->GetBinding().factor) : own;
}

bool CTextDataValidation::IsValueLegal(KvReal value) { return IsWithin(value, GetLowerLimit(), GetUpperLimit()); }

KvString CTextDataValidation::GetRangeErrorString() const {
  // The plain form, without whatever a subclass adds to the field's own text.
  const Ref number = Query<CMeasurementTextValue>(this);
  // Naming the class in the call turns off virtual dispatch, so an override of GetFormattedString
  // is not used for the limits.
  return "The value must be between ^1 and ^2."_key.With(
      {number->CMeasurementTextValue::GetFormattedString(GetLowerLimit()),
       number->CMeasurementTextValue::GetFormattedString(GetUpperLimit())});
}

void CTextDataValidation::ReadWrite(IKvStream& stream) { stream.XferBool(blankAllowed_); }

// Item 0 of the list is the calculated choice. IsLegalCalculatedString relies on the same
// position, so inserting a string before it changes what counts as calculated.
KvString CComboBoxCalcValue::GetCalculatedString() { return Query<IStringListControlData>(this)->GetString(0); }

bool CComboBoxCalcValue::IsLegalCalculatedString(const KvString& text) const { return IndexOf(*this, text) == 0; }

void SetCalculatedValue(AnyInterface field, std::optional<KvReal> value) {
  // The flag is true when there is no value. The stored number then keeps its old content, so the
  // flag has to be consulted before the number is used.
  SetData<IBoolData>(field, !value);
  if (value) SetData<IRealData>(field, *value);
}

void QYFieldView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  const Ref parts = Query<IPanelControlData>(this);
  const Ref classes = Query<IComboboxAttributes>(this);
  const Ref number = Query<ITextValue>(this);
  // This asks whether the boss has the list interface, which is there before the drop-down itself.
  // The list's methods forward to that widget and can't be used until it is added below.
  const bool hasList = static_cast<bool>(Query<IStringListControlData>(this));
  const KvRect bounds = GetBounds();
  // In a number field with a list that spans 0 to 100, the edit box runs from 14 + 2 = 16 to 100 -
  // 20 = 80, and the arrow fills 80 to 100.
  const KvReal left = number ? kNudgeWidth + 2 : 4;
  const KvReal right = bounds.right - (hasList ? kArrowWidth : 4);

  const Ref edit = CreateWidgetNoInit({.boss = classes ? classes->GetEditBoxClass() : kEditBoxWidgetBoss,
                                       .id = kFieldEditBoxWidgetID,
                                       .frame = {left, 0, right, bounds.bottom},
                                       .text = resource.text,
                                       .anchor = qynui::kStretchWidth});
  parts->AddWidget(edit);
  GetNodeOf<qynui::UI_TextEdit>(edit)->SetBordered(false);

  if (hasList) {
    const std::string name = std::string(resource.name) + "-arrow";
    const Ref arrow = CreateWidgetNoInit({.boss = classes ? classes->GetDropDownClass() : kDropDownWidgetBoss,
                                          .id = kFieldDropDownWidgetID,
                                          .name = name,
                                          .frame = {right, 0, bounds.right, bounds.bottom},
                                          .items = resource.items,
                                          .anchor = qynui::kAnchorRight});
    parts->AddWidget(arrow);
    GetNodeOf<qynui::UI_PopupListBox>(arrow)->SetArrowOnly(true);
  }
  if (number) {
    number->SetFormat(resource.number);
    // The buttons share the height at the middle: in a field from 0 to 22, up takes 2 to 11 and
    // down takes 11 to 20.
    AddNudgeButton({2, 2, left, bounds.Center().y}, 1);
    AddNudgeButton({2, bounds.Center().y, left, bounds.bottom - 2}, -1);
  }
}

void QYFieldView::AddNudgeButton(const KvRect& frame, int direction) {
  // The button declines keyboard focus, so the edit box can keep it during a click, and describes
  // itself with an empty list.
  struct NudgeButton : qynui::UI_Button {
    NudgeButton() : UI_Button({}, Look::kFlat) { SetWantsKeyboardFocus(false); }
    std::vector<std::string> UI_Describe() const override { return {}; }
  };
  auto& button = GetNode().UI_Add<NudgeButton>(frame);
  button.SetIcon(direction > 0 ? "nudge-up" : "nudge-down");
  button.UI_SetNodeID(GetNode().UI_GetNodeID() + (direction > 0 ? "-up" : "-down"));
  // The callback holds a weak reference, so a click that arrives after the view is gone does
  // nothing.
  button.NotifyWhenChanged([weak = WeakRef(this), direction] {
    if (const Ref self = weak.Lock()) self->Nudge(direction);
  });
}

bool QYFieldView::EnterCalculatedState(const KvString& text, Notify notify) {
  const Ref calculation = Query<IComboBoxCalculatedValue>(this);
  // Returning false means that nothing was changed, so the caller can go on and treat the text as
  // an ordinary entry.
  if (!calculation || text.IsEmpty() || !calculation->IsLegalCalculatedString(text)) return false;

  // A name that the list does not offer, or not now, is no choice.
  const int index = IndexOf(*this, text);
  if (!Query<IStringListControlData>(this)->IsItemEnabled(index)) return false;
  MarkItem(*this, index);
  // The calculation must learn of the choice before SetControlState, which rewrites the text from
  // the calculated value at once.
  calculation->UserChoseItem(text);
  Query<ITextValue>(this)->SetControlState(notify == Notify::kYes ? State::kCalculatedChosen : State::kCalculated);
  if (notify == Notify::kYes) Broadcast(this, kTextChangedMsg, ITextControlData::kIID);
  return true;
}

void QYFieldView::CommitText() {
  qynui::UI_TextEdit& edit = EditOf(*this);
  const KvString text = AsListed(*this, edit.GetValue().StripWhiteSpace());
  if (EnterCalculatedState(text, Notify::kYes)) return;

  const Ref validation = Query<ITextDataValidation>(this);
  // Fields without validation, such as a plain combo box, accept any text.
  if (validation && !validation->IsEntryLegal()) {
    const KvString complaint = validation->GetErrorString();
    // The last committed text is put back before the alert, so the rejected entry is no longer in
    // the field while the message is up.
    edit.SetValue(edit.GetCommittedValue());
    if (!complaint.IsEmpty()) CAlert::ErrorAlert(complaint);
    return;
  }
  // The text stays as it was typed, with all its digits, until an observer shows the value.
  Query<ITextControlData>(this)->SetString(text);
}

void QYFieldView::ItemSelected(int index, Notify notify) {
  if (index != IDropDownListController::kNoSelection) {
    const KvString text = Query<IStringListControlData>(this)->GetString(index);
    if (!EnterCalculatedState(text, notify)) {
      // SetString marks the first item with this text, which is the wrong one if the list holds
      // duplicates, so the chosen index is marked again. The notice is held back until then.
      Query<ITextControlData>(this)->SetString(text, Notify::kNo);
      MarkItem(*this, index);
      if (notify == Notify::kYes) Broadcast(this, kTextChangedMsg, ITextControlData::kIID);
    }
  }
  // Sent even for kNoSelection, which leaves the text alone.
  if (notify == Notify::kYes) BroadcastListSelection(this);
}

bool QYFieldView::Nudge(int steps) {
  const Ref number = Query<ITextValue>(this);
  if (!number) return false;
  const Ref calculation = Query<IComboBoxCalculatedValue>(this);
  // A calculated choice without a number gives nothing to count from, and the number still stored
  // may be an old one.
  const bool hasNoNumber = number->IsCalculated() && calculation && calculation->HasNoCalculatedValue();
  const auto value = hasNoNumber ? std::nullopt : number->GetTextAsValue();
  // True means that the field handles nudging, not that the value moved. False would make the Up
  // and Down keys open the list instead.
  if (!value) return true;

  const Ref limits = Query<ITextDataValidation>(this);
  const KvReal step = number->GetFormat().step * (qynui::GetCurrentModifiers().shift ? kLargeNudge : 1);
  // With a step of 1, Shift and Up take 95 to 105, which an upper limit of 100 cuts to 100. The
  // lower limit must not exceed the upper one, as std::clamp requires.
  const KvReal next = std::clamp(*value + steps * step, limits->GetLowerLimit(), limits->GetUpperLimit());
  // At a limit nothing is set, so observers hear of no change and a calculated field stays
  // calculated.
  if (!IsNear(next, *value)) number->SetTextFromValue(next);
  return true;
}

int QYFieldView::FindCurrentItem() const {
  // A calculated field is looked up by its word, since its text may be a number in brackets. After
  // that a stored key takes precedence over the visible text.
  const Ref number = Query<ITextValue>(this);
  if (number && number->IsCalculated())
    return IndexOf(*this, Query<IComboBoxCalculatedValue>(this)->GetCalculatedString());
  if (const Ref key = Query<IStringData>(this)) return IndexOf(*this, key->Get());
  return IndexOf(*this, EditOf(*this).GetValue());
}

namespace {

constexpr ImplementationID kQYFieldViewImpl = NamedID("QYFieldView");
constexpr ImplementationID kFieldEventHandlerImpl = NamedID("FieldEventHandler");
constexpr ImplementationID kFieldTextDataImpl = NamedID("FieldTextData");
constexpr ImplementationID kFieldListDataImpl = NamedID("FieldListData");
constexpr ImplementationID kFieldListControllerImpl = NamedID("FieldListController");
constexpr ImplementationID kCMeasurementTextValueImpl = NamedID("CMeasurementTextValue");
constexpr ImplementationID kCTextDataValidationImpl = NamedID("CTextDataValidation");
constexpr ClassID kFieldWidgetBoss = NamedID("FieldWidgetBoss");

/// Gets the keys that the edit box leaves: Up and Down nudge, or else open the list, as Alt+Down always does.
class FieldEventHandler final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool KeyDown(const qynui::KeyEvent& event) override {
    if (event.key != qynui::Key::kUp && event.key != qynui::Key::kDown) return false;
    if (!event.modifiers.option && Query<QYFieldView>(this)->Nudge(event.key == qynui::Key::kUp ? 1 : -1)) return true;
    const Ref list = FindWidget<QYDropDownListView>(this, kFieldDropDownWidgetID);
    if (list) list->OpenList();
    // Without a list the key is reported as unhandled.
    return static_cast<bool>(list);
  }
};

class FieldTextData final : public CKvUnknown<ITextControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetString() const override { return EditOf(*this).GetValue(); }

  void SetString(const KvString& text, Notify notify) override {
    // The state is reset first, as otherwise GetTextAsValue could go on returning the stored
    // calculated number instead of the new text. Observers are told last, when text, state and
    // mark agree.
    if (const Ref number = Query<ITextValue>(this)) number->SetControlState(State::kNormal);
    EditOf(*this).SetValue(text);
    MarkItem(*this, IndexOf(*this, text));
    if (notify == Notify::kYes) Broadcast(this, kTextChangedMsg, kIID);
  }
};

class FieldListData final : public CKvUnknown<IStringListControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  int Length() const override { return List()->Length(); }
  KvString GetString(int index) const override { return List()->GetString(index); }
  int GetIndex(const KvString& text) const override { return List()->GetIndex(text); }
  void AddString(const KvString& text, int index) override { List()->AddString(text, index); }
  void RemoveString(int index) override { List()->RemoveString(index); }
  void Clear() override { List()->Clear(); }
  bool IsItemEnabled(int index) const override { return List()->IsItemEnabled(index); }
  void EnableItem(int index, bool enable) override { List()->EnableItem(index, enable); }

 private:
  // Looked up on each call rather than kept, and used unchecked by the methods above, so the
  // drop-down must exist.
  Ref<IStringListControlData> List() const { return FindWidget<IStringListControlData>(this, kFieldDropDownWidgetID); }
};

class FieldListController final : public CKvUnknown<IDropDownListController> {
 public:
  using CKvUnknown::CKvUnknown;

  int GetSelected() const override { return Controller()->GetSelected(); }
  void Select(int index, Notify notify) override { Controller()->Select(index, notify); }

 private:
  Ref<IDropDownListController> Controller() const {
    return FindWidget<IDropDownListController>(this, kFieldDropDownWidgetID);
  }
};

HOST_PERSISTENT_IMPLEMENTATION(QYFieldView);
HOST_IMPLEMENTATION(FieldEventHandler);
HOST_IMPLEMENTATION(FieldTextData);
HOST_IMPLEMENTATION(FieldListData);
HOST_IMPLEMENTATION(FieldListController);
HOST_PERSISTENT_IMPLEMENTATION(CMeasurementTextValue);
HOST_PERSISTENT_IMPLEMENTATION(CTextDataValidation);

const std::vector<BossEntry> kListEntries{{IStringListControlData::kIID, kFieldListDataImpl},
                                          {IDropDownListController::kIID, kFieldListControllerImpl}};

// The interfaces listed here decide what Configure builds: the list entries bring the arrow, and
// ITextValue brings the nudge buttons. The number combo inherits the number parts and adds the
// list.
const BossTable kBosses{
    {.id = kFieldWidgetBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kQYFieldViewImpl},
              {IEventHandler::kIID, kFieldEventHandlerImpl},
              {ITextControlData::kIID, kFieldTextDataImpl}}},
    {.id = kComboBoxWidgetBoss, .parent = kFieldWidgetBoss, .with = kListEntries},
    {.id = kNumberFieldWidgetBoss,
     .parent = kFieldWidgetBoss,
     .with = {{ITextValue::kIID, kCMeasurementTextValueImpl},
              {ITextDataValidation::kIID, kCTextDataValidationImpl},
              {IRealData::kIID, kRealDataImpl},
              {IBoolData::kIID, kBoolDataImpl}}},
    {.id = kNumberComboWidgetBoss, .parent = kNumberFieldWidgetBoss, .with = kListEntries},
};

}  // namespace
