#pragma once

#include <string>

#include "folvane/widgets/tree_view.h"
#include "folvane/widgets/views.h"

// Small controls for popups and for the rows of their trees. None of them takes the keyboard focus.

/// Leaves the focus where it is, and everything else to the widget's node.
inline constexpr ImplementationID kFocuslessEventHandlerImpl = NamedID("FocuslessEventHandler");

/// A bare picture that reacts to the pointer. Scripts see "on" or "off" where its boss has a tri-state, and else the
/// picture's name.
class CFVIconSuiteButtonView : public QYControlView {
 public:
  explicit CFVIconSuiteButtonView(IKvUnknown* boss);

  virtual std::string_view GetPicture() const { return qynui::IconTable::NameOf(GetRsrcID()); }
  void QY_Draw(qynui::Painter& painter) const override;

 protected:
  /// It is then drawn in the accent colour.
  virtual bool IsOn() const;
};
inline constexpr ClassID kIconButtonWidgetBoss = NamedID("IconButtonWidgetBoss");
/// With `ITriStateControlData` and `IBooleanControlData`.
inline constexpr ClassID kIconToggleWidgetBoss = NamedID("IconToggleWidgetBoss");
/// The toggle that points at a row's children.
inline constexpr ClassID kTreeExpanderWidgetBoss = NamedID("TreeExpanderWidgetBoss");

/// For an icon toggle.
class EyeballCheckboxEventHandler : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const qynui::MouseEvent&) override {
    ToggleIcon();
    return true;
  }

 protected:
  virtual void ToggleIcon() = 0;
};

/// For a row: a press selects it and chooses it.
class TreeNodeEventHandler : public QYControlEventHandler {
 public:
  using QYControlEventHandler::QYControlEventHandler;

  bool LButtonDn(const qynui::MouseEvent& event) override {
    const Ref tree = QueryParentFor<ITreeViewController>(this);
    return tree && tree->Select(GetData<ITreeNodeIDData>(this)) && HandleRowChosen(event);
  }

 protected:
  virtual bool HandleRowChosen(const qynui::MouseEvent& event) = 0;
};

namespace qynui {

/// A row of tabs, which are its children. Its value is the number of the chosen one, from 1.
class UI_ButtonBar : public UI_Node {
 public:
  int GetValue() const { return value_; }
  void SetValue(int value) {
    value_ = value;
    UI_Invalidate();
  }

 private:
  int value_ = 1;
};

}  // namespace qynui

/// A panel of `kTabWidgetBoss` widgets. Only the user's choice of another tab is broadcast.
inline constexpr ClassID kButtonBarWidgetBoss = NamedID("ButtonBarWidgetBoss");
inline constexpr ClassID kTabWidgetBoss = NamedID("TabWidgetBoss");
inline constexpr KvIID kButtonBarProtocol{0x6E0};
inline constexpr ClassID kButtonBarChangedMsg{0x7A4};
