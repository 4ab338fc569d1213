/*
 * Runs a font box made of an edit field, three buttons and a popup list of search results. Typing
 * opens the popup and searches it, except in typeahead mode; there the key handlers at the end
 * complete the name from the list. `entry_` keeps the full row text while the field shows the font
 * name made from it. While the popup is open, the choice is previewed in the active story.
 * ClosePopup ends the preview, applies the choice if one was made, and reads the text target
 * again.
 */
#include "folvane/fontmenu/searchable_drop_down.h"

#include <algorithm>

#include "folvane/fontmenu/deferred_call.h"
#include "folvane/fontmenu/filter_manager.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/implementations.h"
#include "folvane/object/listener.h"
#include "folvane/object/locale.h"
#include "folvane/object/scoped.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "folvane/text/selection.h"
#include "folvane/textpanel/font_observers.h"
#include "folvane/widgets/field.h"
#include "folvane/widgets/tree_view.h"

using namespace qynui;

namespace {

constexpr KvReal kButtonWidth = 20;
constexpr KvReal kButtonInset = 2;
constexpr KvReal kTallestPopup = 546;

const StringTable kStrings{
    {"Search Entire Font Name", "", "フォント名全体を検索"},
    {"Search First Word Only", "", "最初の単語のみを検索"},
    {"Search Options", "", "検索オプション"},
    {"Clear Search", "", "検索をクリア"},
};

// Text without a colon is taken to be a font name already and comes back unchanged.
KvString FontNameOf(const KvString& rowText) {
  return rowText.Contains(":") ? UtilsBoss::QueryUtils<IFontNameUtils>()->ToFontName(rowText) : rowText;
}

// The popup is a window of its own, so the drop-down is reached by the link that Configure stores,
// not as a parent. The result can be null, and callers check it.
Ref<QYSearchableDropDownListView> OwnerOf(const UI_Node& inPopup) {
  return Query<QYSearchableDropDownListView>(GetData<IOwnerLink>(GetWidgetFromUI_Node(inPopup)).Lock());
}

/// A font row's text in the form of the names that the list does not show; empty where both forms are one.
KvString OtherFormOf(const IFontSource* source, int row, const KvString& shown) {
  const FontPtr& font = source ? source->GetRowFont(row) : nullptr;
  if (!font) return {};
  // Dereferenced only after the font was found, as a row without a font may have no family.
  const IFontFamily& family = *source->GetRowFamily(row);
  // A face without native names of its own goes by its family's.
  if (!font->HasNativeNames() && family.GetNativeName() == family.GetName()) return {};
  const bool showsFirst = WLocaleSetting::GetLocale().GetUIScript() == 0;
  const KvString& familyName = showsFirst ? family.GetNativeName() : family.GetName();
  // A row that shows only the family gets the family's other name; a style row gets family and
  // style joined by " :", as in "Nova :Bold".
  if (shown == family.GetDisplayName()) return familyName;
  return familyName + " :" + (showsFirst ? font->GetNativeStyleName() : font->GetStyleName());
}

struct Completion {
  int index;
  KvString text;  ///< In the form of the names that was typed.
};

/// The item that is the text, or else the first that begins with it, without regard to case. A font is found by
/// either form of its names.
std::optional<Completion> FindByPrefix(const IStringListControlData& list, const KvString& text) {
  const std::string wanted = text.ToUpper().Utf8();
  const Ref source = Query<IFontSource>(list);
  std::optional<Completion> first;
  for (int i = 0, count = list.Length(); i < count; ++i) {
    const KvString shown = list.GetString(i);
    for (const KvString& item : {shown, OtherFormOf(source.Get(), i, shown)}) {
      const KvString upper = item.ToUpper();
      // A whole match wins even after a prefix match further up. For "nova" with "Nova Sans" in
      // row 3 and "Nova" in row 5 the result is row 5; without row 5 it would be row 3.
      if (upper.Utf8() == wanted) return Completion{i, item};
      if (!first && !upper.IsEmpty() && upper.StartsWith(wanted)) first = Completion{i, item};
    }
  }
  return first;
}

class PartButton final : public UI_Button {
 public:
  // The buttons stay out of the focus order, so that using one does not take the keyboard from the
  // edit box.
  PartButton() : UI_Button({}, Look::kFlat) { SetWantsKeyboardFocus(false); }
  std::vector<std::string> UI_Describe() const override { return {}; }
};

/// Tab goes straight to the edit box inside.
class SearchableBox final : public UI_FieldBox {
 public:
  bool UI_WantsKeyboardFocusFromAdvance() const override { return false; }
};

class SearchableText final : public CKvUnknown<ITextControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  // Gives the entry and not simply what the box shows, so a reader gets the full row text where it
  // is still valid.
  KvString GetString() const override { return Query<QYSearchableDropDownListView>(this)->GetEntry(); }

  void SetString(const KvString& text, Notify notify) override {
    const Ref view = Query<QYSearchableDropDownListView>(this);
    view->SetEntry(text);
    if (notify == Notify::kYes) return Broadcast(this, kTextChangedMsg, kIID);
    // Otherwise the list catches up when the box gets the focus, and need not be filled until then.
    if (view->Get_UI_Node().UI_Contains(GetFocus()) && !view->IsPopupOpen()) view->SelectEntry();
  }
};

class SearchableListController final : public CDropDownListController {
 public:
  using CDropDownListController::CDropDownListController;

  void Select(int index, Notify notify) override {
    MarkSelected(index);
    // The results get what GetSelected() reports after marking, and the broadcast comes last, so
    // listeners find the list and the popup in agreement.
    if (UI_SearchResultView* results = Query<QYSearchableDropDownListView>(this)->GetResultView())
      results->SetSelectedIndex(GetSelected());
    if (notify == Notify::kYes) BroadcastListSelection(this);
  }
};

class EditBoxAttributes final : public CKvUnknown<IEditBoxAttributes> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetSelection(int start, int end) override { GetNodeOf<UI_TextEdit>(this)->SetSelection(start, end); }
  std::pair<int, int> GetSelection() const override { return GetNodeOf<UI_TextEdit>(this)->GetSelection(); }
};

constexpr ImplementationID kQYSearchableDropDownListViewImpl = NamedID("QYSearchableDropDownListView");
constexpr ImplementationID kSearchableTextImpl = NamedID("SearchableText");
constexpr ImplementationID kSearchableListControllerImpl = NamedID("SearchableListController");

HOST_PERSISTENT_IMPLEMENTATION(QYSearchableDropDownListView);
HOST_IMPLEMENTATION(SearchableText);
HOST_IMPLEMENTATION(SearchableListController);
HOST_IMPLEMENTATION(EditBoxAttributes);

class EditBoxKeyUtils final : public CKvUnknown<IEditBoxKeyUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  // Counts keys that bring text, and the command key with A, C, V, X or Z. Other keys without text
  // are left to the caller.
  bool IsEditingKey(const KeyEvent& event, Key) const override {
    if (!event.text.empty()) return true;
    return std::ranges::any_of(std::u32string_view(U"acvxz"), [&](char32_t letter) { return event.IsCommand(letter); });
  }
};
constexpr ImplementationID kEditBoxKeyUtilsImpl = NamedID("EditBoxKeyUtils");
HOST_IMPLEMENTATION(EditBoxKeyUtils);

// The drop-down carries separate booleans told apart by their IDs: the plain IBoolData holds the
// search policy, true for first word, and kChoiceMadeIID tells whether the open popup has produced
// a choice.
const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{IEditBoxKeyUtils::kIID, kEditBoxKeyUtilsImpl}}},
    {.id = kSearchableDropDownWidgetBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kQYSearchableDropDownListViewImpl},
              {ITextControlData::kIID, kSearchableTextImpl},
              {IDropDownListController::kIID, kSearchableListControllerImpl},
              {IBoolData::kIID, kBoolDataImpl},
              {kChoiceMadeIID, kBoolDataImpl},
              {kAppliesChoiceIID, kAppliesChoiceImpl}}},
};

}  // namespace

void UI_SearchResultView::DismissPopup() {
  const auto* flyout = UI_FindEnclosing<UI_SearchResultFlyout>();
  const Ref owner = OwnerOf(*this);
  // Closing without cancel still applies nothing unless a choice has been recorded. A flyout that
  // is kept open ignores the request.
  if (owner && flyout && !flyout->IsKeptOpen()) owner->ClosePopup(/*cancel=*/false);
}

void UI_SearchResultFlyout::AdjustToContent() {
  if (const Ref owner = UI_GetChildren().empty() ? nullptr : OwnerOf(*UI_GetChildren().front())) owner->AdjustPopup();
}

QYSearchableDropDownListView::QYSearchableDropDownListView(IKvUnknown* boss)
    : QYControlView(boss, std::make_shared<SearchableBox>()) {}

void QYSearchableDropDownListView::Configure(const WidgetResource& resource) {
  QYControlView::Configure(resource);
  // With bounds from 0 to 200, the inner area runs from 2 to 198. The search button takes 2 to 22,
  // the clear button 158 to 178 and the arrow 178 to 198, which leaves 22 to 158 for the edit box.
  const KvRect inner = GetBounds().Inset(kButtonInset, kButtonInset);
  const KvRect first = KvRect::At(inner.Origin(), {kButtonWidth, inner.Height()});
  const KvRect last = first.MovedTo({inner.right - kButtonWidth, inner.top});
  const KvRect lastButOne = last.MovedBy({-kButtonWidth, 0});

  editBox_ = CreateWidgetNoInit({.boss = kSearchableEditBoxBoss,
                                 .id = kFieldEditBoxWidgetID,
                                 .frame = {first.right, 0, lastButOne.left, GetBounds().bottom},
                                 .text = resource.text});
  Query<IPanelControlData>(this)->AddWidget(editBox_);
  Edit().SetBordered(false);
  // The callbacks hold weak references, here and in AddButton, since the nodes belong to this view
  // and must neither keep it alive nor call it once it is gone.
  Edit().NotifyWhenTyped([weak = WeakRef(this)] {
    if (const Ref self = weak.Lock()) self->Typed();
  });

  AddButton(first, "search", "-policy", &QYSearchableDropDownListView::OfferPolicies)
      .UI_SetToolTip("Search Options"_key);
  AddButton(last, "chevron-down", "-arrow", &QYSearchableDropDownListView::TogglePopup);
  clearButton_ = &AddButton(lastButOne, "clear", "-clear", &QYSearchableDropDownListView::ClearText);
  clearButton_->UI_SetToolTip("Clear Search"_key);
  // Must follow the creation of the clear button, which SetSearchPolicy hides.
  SetSearchPolicy(GetFontMenuPrefs().searchEntireName ? SearchPolicy::kEntireName : SearchPolicy::kFirstWord);

  popup_ = Query<IWindow>(CreateWidgetNoInit({.boss = kSearchPopupBoss, .name = "font-popup"}));
  // Set before DoPostCreate, so that whatever the popup does from then on can find its drop-down
  // through OwnerOf.
  SetData<IOwnerLink>(popup_, Query<IKvUnknown>(this));
  popup_->GetFrameNode().SetOwner(Get_UI_Node().shared_from_this());
  Query<IControlView>(popup_)->DoPostCreate();
}

UI_Button& QYSearchableDropDownListView::AddButton(const KvRect& frame, const std::string& icon,
                                                   std::string_view nameSuffix,
                                                   void (QYSearchableDropDownListView::*action)()) {
  auto& button = Get_UI_Node().UI_Add<PartButton>(frame);
  button.SetIcon(icon);
  button.UI_SetNodeID(std::string(Get_UI_Node().UI_GetNodeID()).append(nameSuffix));
  button.NotifyWhenChanged([weak = WeakRef(this), action] {
    if (const Ref self = weak.Lock()) (*self.*action)();
  });
  return button;
}

void QYSearchableDropDownListView::WindowShown() {
  if (const Ref observer = Query<IObserver>(this, kSearchableMenuObserverIID)) observer->AutoAttach();
  QYControlView::WindowShown();
}

void QYSearchableDropDownListView::WindowHidden() {
  // Closing as a cancel comes first, so that the preview is taken back and no choice is applied
  // while the view goes away.
  ClosePopup(/*cancel=*/true);
  QYControlView::WindowHidden();
  if (const Ref observer = Query<IObserver>(this, kSearchableMenuObserverIID)) observer->AutoDetach();
}

void QYSearchableDropDownListView::SetSearchPolicy(SearchPolicy policy) {
  SetData<IBoolData>(this, policy == SearchPolicy::kFirstWord);
  // Only Typed() shows this button, and a change of policy starts without a search.
  clearButton_->UI_Show(false);
}

KvRect QYSearchableDropDownListView::PlacePopup() const {
  const KvPoint wanted = GetResultView()->UI_GetRecommendedSize();
  // Only the height is limited: a recommended height of 800 becomes 546, while 300 stays 300.
  return UI_Window::PlaceNear(Get_UI_Node().UI_GetGlobalRect(), {wanted.x, std::min(wanted.y, kTallestPopup)});
}

void QYSearchableDropDownListView::OpenPopup() {
  // Typed() calls this at every change of the text, so a popup that is already open must keep its
  // state.
  if (open_) return;
  Edit().UI_GainKeyboardFocus(FocusReason::kPointer);
  // The rows are refreshed before SelectEntry, which looks up the entry's index among them.
  Query<IFontSource>(this)->Refresh();
  SelectEntry();
  // Clears what the previous opening left behind; otherwise closing without a choice could apply
  // the old one.
  SetData<IBoolData>(this, false, kChoiceMadeIID);
  completed_ = false;
  open_ = true;
  previewRequests_ = std::make_shared<const Listener>(GetExecutionContextSession(), IDeferredCallService::kIID,
                                                      kShowPreviewMsg, [this] { Preview(); });
  // A layout may deselect a row and select it again within one event, and that must not make the text flicker.
  selectionChanges_ = std::make_shared<const Listener>(Tree(), ITreeViewController::kIID, kListSelectionChangedMsg,
                                                       [this] { RunLater(this, [this] { DropUnselectedChoice(); }); });
  GetResultView()->ClearSearch();
  GetResultView()->UI_Show(true);
  popup_->OpenWindow(PlacePopup());
}

// Does nothing when already closed. With a recorded choice and no cancel it applies the entry and
// announces it; in either case the box finally goes back to what the target says.
void QYSearchableDropDownListView::ClosePopup(bool cancel) {
  if (!open_) return;
  // While it is open, reading the target leaves the list's selection alone.
  previewRequests_.reset();
  selectionChanges_.reset();
  EndPreview();
  open_ = false;
  const bool chosen = !cancel && GetData<IBoolData>(this, kChoiceMadeIID);
  // After CompleteName the entry already holds the wanted name. Copying the row's name over it
  // could turn a typed family into one of its styles.
  GetResultView()->FinishSelection(/*copyName=*/chosen && !completed_);
  clearButton_->UI_Show(false);

  // The arrow keys walk the list while the popup is closed too, and not just what was found last.
  if (const Ref filters = Query<IFontFilterManager>(this); filters && filters->HasSearchString())
    filters->ClearSearchString();
  popup_->GetFrameNode().Close();

  if (chosen) {
    Apply();
    Broadcast(GetExecutionContextSession(), kFontChosenFromListMsg, kFontCommitProtocol);
  }
  ShowTarget();
}

void QYSearchableDropDownListView::AdjustPopup() {
  // `open_` is set before the window opens, so content that changes in between must not place the
  // popup yet.
  if (open_ && popup_->IsOpen()) popup_->SetFrame(PlacePopup());
}

void QYSearchableDropDownListView::TogglePopup() {
  // The arrow closes as a cancel, so a choice that was only previewed is dropped.
  if (open_) return ClosePopup(/*cancel=*/true);
  OpenPopup();
  Edit().SelectAll();
}

void QYSearchableDropDownListView::Typed() {
  // In typeahead mode the text is completed inside the box and typing does not open the popup.
  if (IsTypeaheadMode()) return;
  OpenPopup();
  const KvString text = Edit().GetValue();
  clearButton_->UI_Show(!text.IsEmpty());
  text.IsEmpty() ? GetResultView()->ClearSearch() : GetResultView()->Search(text);
}

void QYSearchableDropDownListView::ClearText() {
  Edit().SetTypedValue({});
  Typed();
}

void QYSearchableDropDownListView::OfferPolicies() {
  Broadcast(GetExecutionContextSession(), kClosePopupsMsg, kPopupControlProtocol);
  const auto item = [this](const KvString& text, SearchPolicy policy) {
    return MenuItem{
        .text = text,
        .checked = (policy == SearchPolicy::kFirstWord) == IsTypeaheadMode() ? TriState::kOn : TriState::kOff,
        .onChosen = [policy] {
          // The choice is broadcast and not set here. The pointer is to the menu item's own copy,
          // so receivers must read it during the call.
          Broadcast(GetExecutionContextSession(), kSearchPolicyChangedMsg, kSearchPolicyProtocol, &policy);
        }};
  };
  const auto menu =
      std::make_shared<UI_Menu>(std::vector{item("Search Entire Font Name"_key, SearchPolicy::kEntireName),
                                            item("Search First Word Only"_key, SearchPolicy::kFirstWord)},
                                UI_Menu::Options());
  menu->UI_SetNodeID(Get_UI_Node().UI_GetNodeID() + "-policy-list");
  menu->Popup(Get_UI_Node().UI_GetGlobalRect());
}

void QYSearchableDropDownListView::PrepareFontPopupChange() {
  const Ref rows = FindWidget<ITreeViewWidgetMgr>(popup_, kSearchResultTreeWidgetID);
  // Changes can nest, and only the outermost notes the row height. The count is tested first, so
  // it rises even when there are no rows, and each call needs its FinishFontPopupChange.
  if (changesUnderWay_++ == 0 && rows) rowHeightBeforeChange_ = rows->GetNodeWidgetHeight(kInvalidNodeID);
}

void QYSearchableDropDownListView::FinishFontPopupChange() {
  if (--changesUnderWay_ > 0 || !open_) return;
  const Ref tree = FindWidget<ITreeViewMgr>(popup_, kSearchResultTreeWidgetID);
  tree->RefreshRows();
  // With the same row height the popup's size and scroll position still fit, so the user's place
  // in the list is left alone.
  if (Query<ITreeViewWidgetMgr>(tree)->GetNodeWidgetHeight(kInvalidNodeID) == rowHeightBeforeChange_) return;
  AdjustPopup();
  tree->ScrollToNode(Query<ITreeViewController>(tree)->GetSelectedItem(), ITreeViewMgr::ScrollPosition::kCenter);
}

KvString QYSearchableDropDownListView::GetEntry() const {
  if (!editBox_) return {};
  const KvString shown = Edit().GetValue();
  // The full row text counts only while the box still shows the name made from it and nobody is
  // typing. Otherwise the visible text is the entry.
  return !IsBeingTyped() && shown == FontNameOf(entry_) ? entry_ : shown;
}

void QYSearchableDropDownListView::SetEntry(const KvString& entry) {
  // A preview changes the text that the box reports on. Preview and EndPreview set this flag so
  // that such updates do not replace what the user has typed or chosen.
  if (keepsEntry_) return;
  entry_ = entry;
  if (editBox_) Edit().SetValue(FontNameOf(entry));
}

void QYSearchableDropDownListView::SelectEntry() {
  // Half-typed text would match no row, so while the user types, the last entry that was set
  // decides the selection.
  const KvString entry = IsBeingTyped() ? entry_ : GetEntry();
  Query<IDropDownListController>(this)->Select(Query<IStringListControlData>(this)->GetIndex(entry), Notify::kNo);
}

Ref<ITreeViewController> QYSearchableDropDownListView::Tree() const {
  return FindWidget<ITreeViewController>(popup_, kSearchResultTreeWidgetID);
}

bool QYSearchableDropDownListView::HasPreviewedChoice() const {
  // In typeahead mode the typed text is itself the choice, even when no row matches it.
  return open_ && (Tree()->GetSelectedItem() || (IsBeingTyped() && IsTypeaheadMode()));
}

KvString QYSearchableDropDownListView::NameOfChoice() const {
  const NodeID selected = Tree()->GetSelectedItem();
  // Without an open popup and a selected row, or while typing ahead, the entry is the answer.
  if (!open_ || !selected || (IsBeingTyped() && IsTypeaheadMode())) return GetEntry();

  // A search lists styles, but whoever types a family's whole name means the family.
  const Ref source = Query<IFontSource>(this);
  const FontRowID row = selected.As<IntNodeID>()->Get();
  const FamilyPtr& installed = source->GetRowFamily(row);
  const KvString family = installed ? installed->GetDisplayName() : source->GetRowFamilyName(row);
  const KvString typed = GetEntry().StripWhiteSpace().ToUpper();
  // With a row "Nova :Bold" selected, typing "nova" or " Nova " gives the family, while "nov"
  // gives the row's own text.
  const bool namesFamily =
      IsBeingTyped() && (typed == family.ToUpper() || typed == source->GetRowFamilyName(row).ToUpper());
  return namesFamily ? family : source->GetRowText(row);
}

void QYSearchableDropDownListView::CompleteName() {
  SetEntry(NameOfChoice());
  completed_ = true;
  // With the popup open, the name is only fixed here, and ClosePopup applies it. With the popup
  // closed nothing else would, so it is applied at once.
  if (open_) return;
  Apply();
  ShowTarget();
}

void QYSearchableDropDownListView::Apply() {
  // The index comes from the entry and not from the row selected in the tree, so the entry must be
  // final before this call.
  Query<IDropDownListController>(this)->Select(Query<IStringListControlData>(this)->GetIndex(GetEntry()));
}

void QYSearchableDropDownListView::Preview() {
  const Ref server = QueryParentFor<CTextTargetServer>(this);
  if (!open_ || !server || !server->CreateTarget()->IsSelection()) return;
  // When the choice has gone, the earlier preview must go too, or the text would keep showing it.
  if (!HasPreviewedChoice()) return EndPreview();
  const auto keep = ScopedValue(keepsEntry_, true);
  // The story is remembered because another may be active by the time the preview ends.
  previewed_ = QueryActiveStory();
  previewed_->ShowPreview(SelectionEditsForFont(NameOfChoice()));
}

void QYSearchableDropDownListView::DropUnselectedChoice() {
  // This runs later than the change that caused it, so the popup may have closed or a row may be
  // selected again by now.
  if (!open_ || HasPreviewedChoice()) return;
  EndPreview();
  // What the user typed stays. A name that a row had put into the box goes with the row, so that Return, like the
  // text, shows that nothing has been chosen.
  if (!IsBeingTyped()) ShowTarget();
}

void QYSearchableDropDownListView::EndPreview() {
  const auto keep = ScopedValue(keepsEntry_, true);
  // The member is emptied before the call, so a second or nested EndPreview finds nothing to end.
  if (const Ref story = std::exchange(previewed_, nullptr)) story->EndPreview();
}

bool QYSearchableDropDownListView::ShowTarget() {
  const KvString before = GetEntry();
  const Ref server = QueryParentFor<CTextTargetServer>(this);
  const Ref observer = Query<IObserver>(this);
  if (server && observer && IsLive()) server->Read(*observer);
  // Tells whether reading the target changed the entry; false too when there was nothing to read
  // with.
  return GetEntry() != before;
}

bool TypeaheadComboxEditBoxEH::KeyDown(const KeyEvent& event) {
  const Ref dropDown = QueryParentFor<QYSearchableDropDownListView>(this);
  if (dropDown && (event.key == Key::kReturn || event.key == Key::kTab)) {
    dropDown->CompleteName();
    // Return is used up here. Tab completes the name as well but is reported as unhandled, so that
    // it can still move the focus.
    return event.key == Key::kReturn;
  }
  // The base class goes first, because completion works on the text with the new character in it.
  const bool handled = QYControlEventHandler::KeyDown(event);
  if (!event.text.empty()) CompleteTypedText();
  return handled;
}

void TypeaheadComboxEditBoxEH::CompleteTypedText() {
  UI_TextEdit& edit = *GetNodeOf<UI_TextEdit>(this);
  const Ref list = QueryParentFor<IStringListControlData>(this);
  // Counted in code points, to compare with the caret: "é" is one here but two bytes in UTF-8.
  // Completion happens only with the caret at the end, so an edit in the middle is left alone.
  const int length = std::ssize(ToUtf32(edit.GetValue().Utf8()));
  if (!list || edit.GetSelection().second != length) return;

  const auto found = FindByPrefix(*list, edit.GetValue());
  if (const Ref dropDown = Query<QYSearchableDropDownListView>(list)) {
    // Without a match the selection is cleared, so that no row from an earlier key stays chosen.
    Query<IDropDownListController>(list)->Select(found ? found->index : IDropDownListController::kNoSelection,
                                                 Notify::kNo);
    const Ref tree = FindWidget<ITreeViewMgr>(dropDown->GetPopup(), kSearchResultTreeWidgetID);
    if (found && dropDown->IsPopupOpen()) tree->ScrollToNode(IntNodeID::Create(found->index));
  }
  if (!found) return;
  edit.SetTypedValue(found->text);
  // Typing "nov" with "Nova" found puts "Nova" in the box and selects from 3 to the end, so the
  // next key replaces the completed "a".
  edit.SetSelection(length, IEditBoxAttributes::kEndOfText);
}

void TypeaheadComboxEditBoxEH::PostGetKeyFocus() {
  const Ref dropDown = QueryParentFor<QYSearchableDropDownListView>(this);
  if (dropDown && dropDown->IsPopupOpen()) return;  // Back from a menu or an alert, in the middle of a search.
  // Brings the list up to date with the entry, since SetString skips that while the focus is
  // elsewhere.
  if (dropDown) dropDown->SelectEntry();
  QYControlEventHandler::PostGetKeyFocus();
}

void TypeaheadComboxEditBoxEH::PostGiveUpKeyFocus() {
  // Text that was typed but not applied gives way to what the target really has.
  if (const Ref dropDown = QueryParentFor<QYSearchableDropDownListView>(this)) dropDown->ShowTarget();
  QYControlEventHandler::PostGiveUpKeyFocus();
}

bool TypeaheadDropDownEH::KeyDown(const KeyEvent& event) {
  // Each key searches by its own text alone: "n" and then "o" looks for a name beginning with O,
  // not with NO. A key that brings text is used up even without a match; space goes to the base
  // class.
  if (event.text.empty() || event.key == Key::kSpace) return QYControlEventHandler::KeyDown(event);
  if (const auto found = FindByPrefix(*Query<IStringListControlData>(this), event.text))
    Query<IDropDownListController>(this)->Select(found->index);
  return true;
}
