// The keys of the boxes in which a font's name is typed.

#include "../popup/font_flyout.h"
#include "folvane/textpanel/font_observers.h"
#include "plugin/factory.h"

using qynui::Key;
using qynui::KeyEvent;
using qynui::MouseEvent;

namespace {

bool IsCommitKey(Key key) { return key == Key::kReturn || key == Key::kTab; }

void BroadcastCommit() { Broadcast(GetExecutionContextSession(), kFontCommittedMsg, kFontCommitProtocol); }

/// An open popup tells of the choice itself, when it closes.
void Commit(QYSearchableDropDownListView& menu) {
  SetData<IBoolData>(menu, true, kChoiceMadeIID);
  if (!menu.IsPopupOpen()) BroadcastCommit();
}

FontFlyout& FlyoutOf(const QYSearchableDropDownListView& menu) { return *FontFlyout::Of(menu.GetPopup()); }

/// Without results the tree is hidden, and while the popup is open its rows are no answer to the search.
bool SendToTree(const QYSearchableDropDownListView& menu, const KeyEvent& event) {
  if (FlyoutOf(menu).HasNoResults()) return menu.IsPopupOpen();
  const Ref tree = FindWidget<IEventHandler>(menu.GetPopup(), kSearchResultTreeWidgetID);
  return tree && tree->KeyDown(event);
}

/// A missing font's name stands in square brackets.
KvString WithoutBrackets(const KvString& text) {
  if (!text.StartsWith("[")) return text;
  const std::u32string characters = ToUtf32(text.Utf8());
  return characters.size() < 2 ? KvString() : ToUtf8(characters.substr(1, characters.size() - 2));
}

/// A name that the client has yet to hear of cannot be chosen.
bool IsCloudName(const KvString& name) {
  const Ref cloud = IVellocUtils::Get();
  return cloud->MatchFontName(name.Utf8()) && cloud->HasNoCloudRecord(name);
}

class QYSearchableEditBoxEH final : public TypeaheadComboxEditBoxEH {
 public:
  using TypeaheadComboxEditBoxEH::TypeaheadComboxEditBoxEH;

  bool KeyDown(const KeyEvent& event) override {
    const Ref menu = Menu();
    if (!menu) return false;
    if (IsCommitKey(event.key)) return CommitName(*menu, event);

    bool handled = false;
    {
      const auto notApplied = ScopedApplySwitch(Query<IBoolData>(menu, kAppliesChoiceIID), false);
      handled = Navigate(*menu, event) || Edit(*menu, event);
    }
    if (event.key != Key::kEscape) return handled;
    return Close(*menu, /*cancel=*/true) || menu->ShowTarget() || handled;
  }

  /// In the type-ahead mode the keys of editing are never shortcuts.
  bool KeyCmd(const KeyEvent& event) override {
    const Ref menu = Menu();
    if (!menu || !menu->IsTypeaheadMode()) return TypeaheadComboxEditBoxEH::KeyCmd(event);
    const Ref applies = Query<IBoolData>(menu, kAppliesChoiceIID);
    if (applies) applies->Set(false);
    const bool swallowed = SwallowsKeyCmd(event);
    const bool handled = swallowed || TypeaheadComboxEditBoxEH::KeyCmd(event);
    if (!swallowed) SelectToEnd(*menu);
    // What the box shows is applied again from now on, whichever way the key went.
    if (applies) applies->Set(true);
    return handled;
  }

  /// The name is only proposed, so the box takes the focus for the Return that applies it.
  bool MouseWheel(const MouseEvent& event) override {
    if (event.wheel == 0) return false;
    GetNodeOf<qynui::UI_Node>(this)->UI_GainKeyboardFocus(qynui::FocusReason::kPointer);
    FlyoutOf(*Menu()).MoveSelection(-event.wheel);
    return true;
  }

  /// The box shows the popup's choice again, whatever the mode.
  void PostGiveUpKeyFocus() override {
    const Ref menu = Menu();
    // A menu or an alert has opened over the popup, and the search goes on afterwards.
    if (menu && menu->IsPopupOpen()) return;
    if (menu) {
      const Ref box = Query<ITextControlData>(this);
      const KvString chosen = FlyoutOf(*menu).GetSelectedText();
      if (box->GetString() != chosen) box->SetString(chosen, Notify::kNo);
      if (menu->IsTypeaheadMode()) Broadcast(menu, kListSelectionChangedMsg, IStringListControlData::kIID);
    }
    Query<IEditBoxAttributes>(this)->SetSelection(0, 0);
    TypeaheadComboxEditBoxEH::PostGiveUpKeyFocus();
  }

 private:
  Ref<QYSearchableDropDownListView> Menu() const { return QueryParentFor<QYSearchableDropDownListView>(this); }

  static bool SwallowsKeyCmd(const KeyEvent& event) {
    if (event.key == Key::kBackspace || event.key == Key::kDelete) return true;
    const Ref keys = UtilsBoss::QueryUtils<IEditBoxKeyUtils>();
    return keys && keys->IsEditingKey(event, event.key);
  }

  /// After a key command the rest of the name stays selected, for the next key to replace.
  static void SelectToEnd(QYSearchableDropDownListView& menu) {
    const Ref selection = Query<IEditBoxAttributes>(menu);
    const auto [start, end] = selection->GetSelection();
    if (start == end) selection->SetSelection(start, IEditBoxAttributes::kEndOfText);
  }

  static bool Close(QYSearchableDropDownListView& menu, bool cancel) {
    if (!menu.IsPopupOpen()) return false;
    menu.ClosePopup(cancel);
    return true;
  }

  static bool Navigate(QYSearchableDropDownListView& menu, const KeyEvent& event) {
    const int direction = event.key == Key::kUp ? -1 : event.key == Key::kDown ? 1 : 0;
    if (menu.IsPopupOpen()) {
      const bool pages = event.key == Key::kPageUp || event.key == Key::kPageDown;
      const bool jumps = menu.IsTypeaheadMode() && (event.key == Key::kHome || event.key == Key::kEnd);
      return (direction != 0 || pages || jumps) && SendToTree(menu, event);
    }
    if (direction == 0) return false;
    event.modifiers.option ? menu.OpenPopup() : FlyoutOf(menu).MoveSelection(direction);
    return true;
  }

  bool Edit(QYSearchableDropDownListView& menu, const KeyEvent& event) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): out of the type-ahead mode it is a plain box, with no completion
    if (!menu.IsTypeaheadMode()) return QYControlEventHandler::KeyDown(event);
    FlyoutOf(menu).LogFirstUse(FontFlyout::Use::kTypeahead);
    return TypeaheadComboxEditBoxEH::KeyDown(event);
  }

  bool CommitName(QYSearchableDropDownListView& menu, const KeyEvent& event) {
    const bool handled = TypeaheadComboxEditBoxEH::KeyDown(event);
    const bool isCloudName = IsCloudName(WithoutBrackets(Query<ITextControlData>(this)->GetString()));
    if (!isCloudName) Commit(menu);
    const bool closed = Close(menu, /*cancel=*/isCloudName);
    Query<IEditBoxAttributes>(menu)->SetSelection(0, IEditBoxAttributes::kEndOfText);
    return closed || handled;
  }
};
IMPLEMENTATION(QYSearchableEditBoxEH);

/// On the searchable menu itself, which gets the keys that its box has left.
class FontDropDownListEventHandler final : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool CanHaveKeyFocus() const override { return true; }

  bool KeyDown(const KeyEvent& event) override {
    const Ref menu = Query<QYSearchableDropDownListView>(this);
    const Ref applies = Query<IBoolData>(this, kAppliesChoiceIID);
    if (!menu || !applies) return QYControlEventHandler::KeyDown(event);
    if (IsCommitKey(event.key)) {
      const bool handled = QYControlEventHandler::KeyDown(event);
      Commit(*menu);
      return handled;
    }
    const auto notApplied = ScopedApplySwitch(applies, false);
    return SendToTree(*menu, event);
  }
};
IMPLEMENTATION(FontDropDownListEventHandler);

/// A part of a family combo box, in which only Return and one other key apply what it shows.
template <class Base, Key otherCommitKey>
class FamilyPartEH final : public Base {
 public:
  using Base::Base;

  bool KeyDown(const KeyEvent& event) override {
    const Ref applies = QueryParentFor<IBoolData>(this, kAppliesChoiceIID);
    if (!applies) return Base::KeyDown(event);
    const bool commits = event.key == Key::kReturn || event.key == otherCommitKey;
    const auto applied = ScopedApplySwitch(applies, commits);
    const bool handled = Base::KeyDown(event);
    if (commits) BroadcastCommit();
    return handled;
  }
};

using CharFontFamilyCBEditboxEH = FamilyPartEH<TypeaheadComboxEditBoxEH, Key::kTab>;
using FontFamilyDropDownEH = FamilyPartEH<TypeaheadDropDownEH, Key::kEscape>;
IMPLEMENTATION(CharFontFamilyCBEditboxEH);
IMPLEMENTATION(FontFamilyDropDownEH);

}  // namespace
