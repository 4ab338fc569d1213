#pragma once

#include <vector>

#include "folvane/widgets/control_view.h"
#include "folvane/widgets/window.h"

// The popups that the host opens beside the selection. They leave the keyboard focus where it is.

/// A window with `IInContextPopup`, a `PositioningHelper` and an `OverriddenEventHandler`.
inline constexpr ClassID kInContextPopupBoss = NamedID("InContextPopupBoss");

// The views that a plug-in supplies for them.
inline constexpr RsrcID kAlternatesPopupView = NamedID("AlternatesPopupView");
inline constexpr RsrcID kOpenTypeSelectionPopupView = NamedID("OpenTypeSelectionPopupView");
inline constexpr RsrcID kOpenTypeFramePopupView = NamedID("OpenTypeFramePopupView");

/// The protocol of the session's broadcasts about the view of the page.
inline constexpr KvIID kLayoutViewIID{0xD203};
inline constexpr ClassID kLayoutScrolledMsg{0xD267};
inline constexpr ClassID kLayoutResizedMsg{0xD268};

class IInContextPopup : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6917};

  /// `anchor` is what the popup is about and must not cover; `area` is where it may lie. Both are global.
  virtual void SetAnchor(const KvRect& anchor, const KvRect& area) = 0;

  /// Sizes the window to its shown widgets and opens it beside the anchor, or moves it there.
  virtual void PlaceWindow() = 0;
  virtual bool IsPlaced() const = 0;
};

/// Says which places around the anchor are tried, in order. The first with enough room is taken.
class PositioningHelper : public CKvUnknown<IKvUnknown> {
 public:
  static constexpr KvIID kIID = NamedID("IPositioningHelper");
  using CKvUnknown::CKvUnknown;

  enum class PositionEnum { kBelow = 1, kAbove = 3, kLeft = 7, kRight = 10 };

  virtual std::vector<PositionEnum> GetPositionOrder() const { return {PositionEnum::kBelow, PositionEnum::kAbove}; }
};

/// Sees all input first while its popup is open, wherever the pointer and the focus are. True means used up.
/// The base closes the popup at any key, and at a press or a turn of the wheel outside it; it uses nothing up.
class OverriddenEventHandler : public CKvUnknown<IKvUnknown> {
 public:
  static constexpr KvIID kIID = NamedID("IOverriddenEventHandler");
  using CKvUnknown::CKvUnknown;

  virtual bool MouseMove(const qynui::MouseEvent&) { return false; }

  /// The first press of the left button. Its second to fifth presses within the double-click time come as
  /// `ButtonDblClk` to `ButtonQuintClk`, and any after the fifth as `ButtonQuintClk`.
  virtual bool LButtonDn(const qynui::MouseEvent& event);
  virtual bool ButtonDblClk(const qynui::MouseEvent& event);
  virtual bool ButtonTrplClk(const qynui::MouseEvent& event);
  virtual bool ButtonQuadClk(const qynui::MouseEvent& event);
  virtual bool ButtonQuintClk(const qynui::MouseEvent& event);
  /// Every press of the right and of the middle button.
  virtual bool RButtonDn(const qynui::MouseEvent& event);
  virtual bool MButtonDn(const qynui::MouseEvent& event);
  virtual bool MouseWheel(const qynui::MouseEvent& event);
  virtual bool KeyDown(const qynui::KeyEvent& event);

  /// A press that types something, when `KeyDown` did not use it up.
  virtual bool KeyCmd(const qynui::KeyEvent&) { return false; }

  /// Another window takes over.
  virtual void Suspend() { HideAndCloseDialog(); }

 protected:
  bool IsInside(const qynui::MouseEvent& event) const;
  void HideAndCloseDialog();
};

// In the Glyphs panel.
inline constexpr WidgetID kGlyphsPanelWidgetID{0xD10F};
inline constexpr WidgetID kGlyphsSearchWidgetID{0xD118};
inline constexpr WidgetID kGlyphsSubsetWidgetID{0xD10E};

/// Opens and closes the popups as the selection changes. On the view of the page.
class IInContextUI : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1D321};

  virtual void CloseAlternates() = 0;

  /// Answers the open panel.
  virtual Ref<IControlView> ShowGlyphsPanel() = 0;
};

/// Nothing while no page is shown.
Ref<IInContextUI> QueryInContextUI();
