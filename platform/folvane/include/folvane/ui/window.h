#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "folvane/ui/controls.h"

namespace qynui {

/// A layer above the main window, with a border and a shadow. While it is open the desktop keeps it alive, and
/// until the end of the event that closes it.
class UI_Window : public UI_Node {
 public:
  /// What a press outside it does.
  enum class Kind {
    kPopup,     ///< Dismisses it, and nothing else.
    kFloating,  ///< Dismisses it and goes on to what was pressed.
    kSticky,    ///< Goes on to what was pressed.
    kDialog,    ///< Nothing. Shortcuts do not work either.
  };

  explicit UI_Window(Kind kind = Kind::kPopup) : kind_(kind) {}

  Kind GetKind() const { return kind_; }
  void SetKind(Kind kind) { kind_ = kind; }

  /// A window that takes the focus gives it back when it closes. On by default.
  void SetTakesFocus(bool takes) { takesFocus_ = takes; }
  void SetInitialFocus(const NodePtr& node) { initialFocus_ = node; }

  /// Presses on this node count as inside.
  void SetOwner(const NodePtr& node) { owner_ = node; }
  bool IsInside(const UI_Node* node) const;

  /// `frame` is global; it is moved onto the screen if need be.
  void Open(const KvRect& frame);

  /// Opens it and runs the event loop until it has closed.
  void RunModal(const KvRect& frame);

  /// Also closes the windows that were opened from it. Nothing when it is not open.
  void Close();
  bool IsOpen() const { return UI_GetParent() != nullptr; }

  /// Open, and the topmost window: the one that the keys are for.
  bool IsActive() const;

  /// Runs on Escape and on a press outside, in place of closing.
  void NotifyWhenDismissed(std::function<void()> handler) { onDismissed_ = std::move(handler); }
  void NotifyWhenClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }
  void Dismiss();

  /// Below `anchor`, or above it where there is more room; no higher than that room.
  static KvRect PlaceNear(const KvRect& anchor, KvPoint size);
  static KvRect PlaceCentered(KvPoint size);

  bool UI_WantsKeyboardFocus() const override { return takesFocus_; }
  bool UI_WantsKeyboardFocusFromAdvance() const override { return false; }
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;

 private:
  Kind kind_;
  bool takesFocus_ = true;
  std::weak_ptr<UI_Node> owner_;
  std::weak_ptr<UI_Node> initialFocus_;
  std::weak_ptr<UI_Node> formerFocus_;
  std::function<void()> onDismissed_;
  std::function<void()> onClosed_;
};

struct MenuItem {
  KvString text;  ///< "-" is a separator.
  bool enabled = true;
  TriState checked = TriState::kOff;
  KvString shortcut;
  UI_PopupListBox::FontStyle fontStyle;
  UI_PopupListBox::Picture picture;
  std::vector<MenuItem> submenu;
  std::function<void()> onChosen;  ///< Runs once the whole menu has closed.

  bool IsSeparator() const { return text == "-"; }
};

/// A menu, or the open list of a drop-down. Only the rows on screen are drawn. Scripts see one line for each item.
class UI_Menu : public UI_Window {
 public:
  struct Options {
    KvReal width = 0;  ///< By the texts when 0.
    KvReal minimumWidth = 0;
    KvReal rowHeight = theme::kControlHeight;

    /// Draws a whole row, in its own coordinates, in place of the menu.
    std::function<void(Painter&, int index, const KvRect& bounds, bool highlighted)> drawRow;

    /// Runs once it has closed, with the row that was chosen, if any.
    std::function<void(std::optional<int> chosen)> onFinished;
  };

  UI_Menu(std::vector<MenuItem> items, Options options);

  /// Opens near `anchor`, with that row highlighted and in view.
  void Popup(const KvRect& anchor, int highlighted = -1);

  int GetHighlighted() const { return highlighted_; }
  void Highlight(int index);

  const std::vector<MenuItem>& GetItems() const { return items_; }

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  void UI_SizeChanged(const KvRect& frame) override;
  std::vector<std::string> UI_Describe() const override;
  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override;

 private:
  KvPoint PreferredSize() const;
  KvRect RowRect(int index) const;
  int RowAt(KvReal y) const;
  bool IsChoosable(int index) const;
  void Step(int rows);
  void JumpTo(const std::string& typed);
  void Choose(int index);
  void OpenSubmenu(int index);
  void DrawRow(Painter& painter, int index, const KvRect& row) const;

  std::vector<MenuItem> items_;
  Options options_;
  std::vector<KvReal> tops_;  ///< Of each row, and of the end.
  UI_ScrollBar& scrollBar_;
  int highlighted_ = -1;
  std::optional<int> chosen_;
  std::weak_ptr<UI_Menu> parentMenu_;
  std::weak_ptr<UI_Menu> submenu_;
  std::string typed_;
  std::chrono::milliseconds typedAt_{};
};

/// A modal window with a title, content and buttons. Return presses OK; Escape presses Cancel, or OK without one.
/// Scripts address the buttons as `name`-ok and `name`-cancel.
class UI_Dialog : public UI_Window {
 public:
  struct Options {
    std::string name = "dialog";
    KvString title;
    KvString ok = "OK"_key;
    KvString cancel = "Cancel"_key;  ///< Empty for no such button.
  };

  /// `content` keeps its size.
  UI_Dialog(const NodePtr& content, const Options& options);

  /// True when it was closed with OK.
  bool Run();

  bool UI_DoKeyboardEvent(const KeyEvent& event) override;

 private:
  void Finish(bool accepted);

  bool accepted_ = false;
};

/// A question or a complaint. Scripts address its text as `alert`, and `alert-ok`, `alert-cancel`, `alert-checkbox`.
struct UI_MessageBox {
  KvString title;
  KvString message;
  KvString ok = "OK"_key;
  KvString cancel;    ///< Empty for no such button.
  KvString checkBox;  ///< Empty for no such box.

  struct Answer {
    bool accepted;
    bool checked;
  };
  Answer RunModal() const;
};

}  // namespace qynui

namespace CAlert {

/// Shows the message and waits until the user has closed it.
void ErrorAlert(const KvString& message);

}  // namespace CAlert
