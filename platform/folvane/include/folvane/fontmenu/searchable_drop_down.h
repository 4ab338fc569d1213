#pragma once

#include <functional>
#include <memory>

#include "folvane/fontmenu/popup_change.h"
#include "folvane/object/data.h"
#include "folvane/text/text_model.h"
#include "folvane/ui/window.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/window.h"

class ITreeViewController;

// A font name box that searches as the user types, and the popup that shows what it finds. The focus stays in the box.
//
// What the box shows is only a proposal. It is applied, as a broadcast of the list's selection, when the popup closes
// with a choice and on Return while it is closed. However else the user leaves, the box shows the target again.
// While the popup is open, the deferred-call service's `ShowPreview` shows the proposal on the selected text, without
// applying it. The preview goes as the popup closes, before it applies a choice, and when the popup's tree is left
// without a selected row; the box then shows the target again, unless the user has typed in it.
// Scripts address the parts as `name`-arrow, `name`-clear, `name`-policy and `name`-policy-list.

namespace qynui {

enum class SearchPolicy : std::int32_t { kEntireName = 0, kFirstWord = 2 };

/// The content of the popup. Indices are those of the drop-down's list; -1 is none.
class UI_SearchResultView : public UI_Node {
 public:
  virtual void SetSelectedIndex(int index) = 0;
  virtual int GetSelectedIndex() const = 0;

  /// What the box is to show for the selection.
  virtual KvString GetSelectedText() const = 0;
  /// The size of the popup's window, in units like every window's, as far as the host allows.
  virtual KvPoint UI_GetRecommendedSize() const = 0;
  virtual void MoveSelection(int delta) = 0;

  /// Before each opening, and when the text has been deleted.
  virtual void ClearSearch() = 0;
  virtual void Search(const KvString& text) = 0;

  /// Before each closing. With `copyName`, the selected row's name is to go into the box.
  virtual void FinishSelection(bool copyName) = 0;

  /// Closes the popup unless it is kept open. A choice that was made stands.
  void DismissPopup();
};

/// The popup's window.
class UI_SearchResultFlyout : public UI_Window {
 public:
  UI_SearchResultFlyout() { SetTakesFocus(false); }

  /// Takes the size that its result view recommends, as far as there is room.
  void AdjustToContent();

  bool IsKeptOpen() const { return keptOpen_; }
  auto KeepOpen() { return ScopedValue(keptOpen_, true); }

 private:
  bool keptOpen_ = false;
};

}  // namespace qynui

/// A boss that derives from it adds the list's texts. Its `IBoolData` is the type-ahead mode (`IsTypeaheadMode`).
inline constexpr ClassID kSearchableDropDownWidgetBoss = NamedID("SearchableDropDownWidgetBoss");

// Whoever uses the drop-down defines these two. The popup is a window whose view hosts a `UI_SearchResultView`.
inline constexpr ClassID kSearchableEditBoxBoss = NamedID("SearchableEditBoxBoss");
inline constexpr ClassID kSearchPopupBoss = NamedID("SearchPopupBoss");

/// The tree in the popup. Its nodes are `IntNodeID`s of the list's indices.
inline constexpr WidgetID kSearchResultTreeWidgetID{0x69FD};

/// An `IBoolData` on the drop-down: the user has made a choice. Opening clears it.
inline constexpr KvIID kChoiceMadeIID{0x6D2};

/// A second observer on the drop-down, which hears of a list selection before the first.
inline constexpr KvIID kSearchableMenuObserverIID{0x6BE};

// Broadcast on the session. The policy's data is a `const qynui::SearchPolicy*`.
inline constexpr KvIID kSearchPolicyProtocol{0x60F};
inline constexpr ClassID kSearchPolicyChangedMsg{0x7A5};
inline constexpr KvIID kPopupControlProtocol{0xD203};
inline constexpr ClassID kClosePopupsMsg{0xD268};

/// The selection in an edit box, in characters.
class IEditBoxAttributes : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x62F};
  static constexpr int kEndOfText = -1;

  virtual void SetSelection(int start, int end) = 0;
  virtual std::pair<int, int> GetSelection() const = 0;
};
inline constexpr ImplementationID kEditBoxAttributesImpl = NamedID("EditBoxAttributes");

/// A utility: the keys that an edit box keeps for itself, so that no shortcut of the application takes them from it.
class IEditBoxKeyUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1610B};

  /// A key that types, and the chords of select all, cut, copy, paste and undo.
  virtual bool IsEditingKey(const qynui::KeyEvent& event, qynui::Key key) const = 0;
};

class QYSearchableDropDownListView final : public QYControlView, public FontPopupHost {
 public:
  explicit QYSearchableDropDownListView(IKvUnknown* boss);

  /// Creates the parts and the popup.
  void Configure(const WidgetResource& resource) override;
  void WindowShown() override;
  void WindowHidden() override;

  // Null until it is configured.
  const Ref<IControlView>& GetEditBox() const { return editBox_; }
  const Ref<IWindow>& GetPopup() const { return popup_; }
  qynui::UI_SearchResultView* GetResultView() const { return GetNodeOf<qynui::UI_SearchResultView>(popup_); }

  bool IsPopupOpen() const { return open_; }
  void OpenPopup();

  /// Applies the user's choice, if there is one, unless `cancel` is set.
  void ClosePopup(bool cancel);
  void AdjustPopup();

  /// The box holds text that the user has typed and that nothing has replaced yet.
  bool IsBeingTyped() const { return editBox_ && Edit().IsEdited(); }

  /// The search of the first word only, in which typing completes a family's name and opens no popup. The boss's
  /// `IBoolData` holds it, and only `SetSearchPolicy` writes it: once from the preferences as the box is made, and
  /// then whenever the user chooses a policy.
  bool IsTypeaheadMode() const { return GetData<IBoolData>(this); }
  void SetSearchPolicy(qynui::SearchPolicy policy);

  /// The outermost pair ends with the rows filled anew, in the height that the preferences now ask for.
  void PrepareFontPopupChange() override;
  void FinishFontPopupChange() override;

  // For the boss's other interfaces and the edit box's handler.

  /// A row's text, which the box shows as a font name, or else whatever the box shows.
  KvString GetEntry() const;
  void SetEntry(const KvString& entry);

  /// Selects the entry's row in the list, and tells nobody.
  void SelectEntry();

  /// Settles on the font that the box and the popup stand for. While the popup is closed, that applies it.
  void CompleteName();

  /// Drops the proposal. False when there was none.
  bool ShowTarget();

 private:
  qynui::UI_TextEdit& Edit() const { return *GetNodeOf<qynui::UI_TextEdit>(editBox_); }
  qynui::UI_Button& AddButton(const KvRect& frame, const std::string& icon, std::string_view nameSuffix,
                              void (QYSearchableDropDownListView::*action)());
  KvRect PlacePopup() const;
  KvString NameOfChoice() const;
  void Apply();

  Ref<ITreeViewController> Tree() const;

  /// A row of the tree is selected, or the box completes a typed name, so that there is a font to preview.
  bool HasPreviewedChoice() const;

  /// Shows the font of the proposal on the selected text, in place of the preview before. Only while the popup is
  /// open, and only over the selection.
  void Preview();
  void EndPreview();

  /// Once the tree is left without a selected row, the proposal that the row made goes: its preview, and its name
  /// in the box.
  void DropUnselectedChoice();

  // What the user does.
  void TogglePopup();
  void Typed();
  void ClearText();
  void OfferPolicies();

  Ref<IControlView> editBox_;
  Ref<IWindow> popup_;
  qynui::UI_Button* clearButton_ = nullptr;
  KvString entry_;
  std::shared_ptr<const void> previewRequests_;   ///< While the popup is open.
  std::shared_ptr<const void> selectionChanges_;  ///< Of the tree, while the popup is open.
  Ref<ITextModel> previewed_;                     ///< The story that shows a preview, if one does.
  bool keepsEntry_ = false;                       ///< The text shows or drops a preview, which is no new target.
  KvReal rowHeightBeforeChange_ = 0;
  int changesUnderWay_ = 0;
  bool open_ = false;
  bool completed_ = false;
};

/// For the edit box of a family combo box or of a searchable drop-down: what is typed is completed from the list.
class TypeaheadComboxEditBoxEH : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool KeyDown(const qynui::KeyEvent& event) override;
  void PostGetKeyFocus() override;
  void PostGiveUpKeyFocus() override;

 private:
  void CompleteTypedText();
};

/// For a drop-down: a letter selects the first item that begins with it.
class TypeaheadDropDownEH : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool KeyDown(const qynui::KeyEvent& event) override;
};
