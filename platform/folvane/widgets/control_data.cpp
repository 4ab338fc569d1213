/*
 * Gives widgets their data: a text, an on, off or mixed state, a list of strings and the selected
 * index of that list. Setters store the new value first, and broadcast to observers last and only
 * when Notify allows it. The list and its controller sit on the same widget and find each other by
 * Query. As items come and go, the list moves the mark, so that the index keeps to the same item.
 */
#include "folvane/widgets/control_data.h"

#include <algorithm>

#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/views.h"

namespace {

class CTextControlData final : public CKvUnknown<ITextControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  KvString GetString() const override {
    if (const auto* edit = GetNodeOf<qynui::UI_TextEdit>(this)) return edit->GetValue();
    if (const auto* label = GetNodeOf<qynui::UI_StaticText>(this)) return label->GetValue().Translated();
    if (const auto* button = GetNodeOf<qynui::UI_Button>(this)) return button->GetText().Translated();
    return {};
  }

  void SetString(const KvString& text, Notify notify) override {
    if (auto* edit = GetNodeOf<qynui::UI_TextEdit>(this)) edit->SetValue(text);
    if (auto* label = GetNodeOf<qynui::UI_StaticText>(this)) label->SetValue(text);
    if (auto* button = GetNodeOf<qynui::UI_Button>(this)) button->SetText(text);
    if (notify == Notify::kYes) Broadcast(this, kTextChangedMsg, kIID);
  }
};
HOST_IMPLEMENTATION(CTextControlData);

class CTriStateControlData final : public CKvUnknown<ITriStateControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  TriState GetState() const override { return state_; }

  void SetState(TriState state, Notify notify) override {
    // Stored before anything else, so observers read the new state and a nested call with the same
    // state ends here.
    if (std::exchange(state_, state) == state) return;
    if (auto* box = GetNodeOf<qynui::UI_Checkbox>(this)) box->SetValue(state);
    if (const Ref view = Query<IControlView>(this)) view->Invalidate();
    if (notify == Notify::kNo) return;
    const ClassID change = state == TriState::kOn    ? kTrueStateMsg
                           : state == TriState::kOff ? kFalseStateMsg
                                                     : kMixedStateMsg;
    Broadcast(this, change, kIID);
    // An observer may have put the state back, and has then told everyone.
    if (state_ == state) Broadcast(this, change, IBooleanControlData::kIID);
  }

 private:
  TriState state_ = TriState::kOff;
};
HOST_IMPLEMENTATION(CTriStateControlData);

class CBooleanControlData final : public CKvUnknown<IBooleanControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  // Keeps no state: both methods need an ITriStateControlData on the same widget, which holds it.
  bool IsSelected() const override { return Query<ITriStateControlData>(this)->IsSelected(); }
  void Select(bool on, Notify notify) override { Query<ITriStateControlData>(this)->Select(on, notify); }
};
HOST_IMPLEMENTATION(CBooleanControlData);

HOST_PERSISTENT_IMPLEMENTATION(CStringListControlData);
HOST_IMPLEMENTATION(CDropDownListController);

}  // namespace

KvString CStringListControlData::GetString(int index) const { return Has(index) ? items_[index].text : KvString(); }

int CStringListControlData::GetIndex(const KvString& text) const {
  // Items are stored translated, so the search text has to be too; of equal items the first is
  // found.
  const auto found = std::ranges::find(items_, text.Translated(), &Item::text);
  return found == items_.end() ? kNotFound : static_cast<int>(found - items_.begin());
}

void CStringListControlData::AddString(const KvString& text, int index) {
  // An index outside the list appends, which leaves the selection where it is.
  if (!Has(index)) {
    items_.push_back({text.Translated()});
    return;
  }
  items_.insert(items_.begin() + index, {text.Translated()});
  // Only after the insert, as MarkSelected checks against the new length: in a list of 3 with item
  // 2 selected, inserting at 0 moves the mark to 3.
  MoveSelection(index, 1);
}

void CStringListControlData::RemoveString(int index) {
  if (!Has(index)) return;
  const Ref controller = Query<CDropDownListController>(this);
  // Must precede MoveSelection, which would otherwise carry the mark of the removed item to the
  // one before it.
  if (controller && controller->GetSelected() == index) controller->Deselect(Notify::kNo);
  items_.erase(items_.begin() + index);
  MoveSelection(index, -1);
}

void CStringListControlData::Clear() {
  items_.clear();
  if (const Ref controller = Query<CDropDownListController>(this)) controller->Deselect(Notify::kNo);
}

void CStringListControlData::MoveSelection(int from, int by) {
  const Ref controller = Query<CDropDownListController>(this);
  // Uses MarkSelected instead of Select, as the same item stays chosen and observers have nothing
  // to hear.
  if (controller && controller->GetSelected() >= from) controller->MarkSelected(controller->GetSelected() + by);
}

bool CStringListControlData::IsItemEnabled(int index) const {
  return Has(index) && items_[index].enabled && items_[index].text != "-";
}

void CStringListControlData::EnableItem(int index, bool enable) {
  if (Has(index)) items_[index].enabled = enable;
}

void CStringListControlData::ReadWrite(IKvStream& stream) {
  // The order of the transfers is the stored layout, so data already saved depends on it. The
  // selection is not part of it.
  stream.XferList(items_, [&](Item& item) {
    stream.XferString(item.text);
    stream.XferBool(item.enabled);
  });
}

void CDropDownListController::MarkSelected(int index) {
  const Ref list = Query<IStringListControlData>(this);
  // An index outside the list, or a widget without a list, clears the selection.
  selected_ = list && index >= 0 && index < list->Length() ? index : kNoSelection;
  if (const Ref view = Query<QYDropDownListView>(this)) view->RefreshCollapsedItem();
}

void CDropDownListController::Select(int index, Notify notify) {
  MarkSelected(index);
  // An observer of the list may move the mark before the field hears of the choice.
  const int chosen = selected_;
  if (notify == Notify::kYes) BroadcastListSelection(this);
  const Ref view = Query<IControlView>(this);
  // The field is told even with Notify::kNo and has that setting passed on to it.
  if (const Ref field = Query<QYFieldView>(view ? view->GetParent() : nullptr)) field->ItemSelected(chosen, notify);
}

void BroadcastListSelection(AnyInterface widget) {
  // Observers may listen under either interface, so both are served.
  Broadcast(widget, kListSelectionChangedMsg, IStringListControlData::kIID);
  Broadcast(widget, kListSelectionChangedMsg, IDropDownListController::kIID);
}
