#pragma once

#include <cstdint>

#include "folvane/ui/window.h"

namespace qynui {

/// An interaction that has begun always ends, with `kEnds` or `kCancelled`.
enum class InteractionPhase : std::uint32_t { kBegins, kContinues, kEnds, kCancelled };

/// A number within limits. "Changed" means one committed change; a change that takes time is reported by its phases.
class UI_InteractiveControlView : public UI_ControlView {
 public:
  void NotifyWhenChangedInteractively(std::function<void(InteractionPhase)> handler) {
    onInteraction_ = std::move(handler);
  }

  void SetExtent(double minimum, double maximum);
  double GetValue() const { return value_; }

  /// Clamped to the extent.
  virtual void SetValue(double value);

 protected:
  void FireInteraction(InteractionPhase phase) const;

  /// As the user's own change.
  void Commit(double value);

  double minimum_ = 0;
  double maximum_ = 0;

 private:
  double value_ = 0;
  std::function<void(InteractionPhase)> onInteraction_;
};

/// Horizontal. The arrow keys move it by one tick; Escape takes a drag back.
class UI_Slider : public UI_InteractiveControlView {
 public:
  /// Where the knob can rest, rising from 0 to 1. Both ends always count.
  void SetTicks(std::vector<float> ticks);

  void UI_Draw(Painter& painter) override;
  bool UI_DoMouseEvent(const MouseEvent& event) override;
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  void UI_FocusChanged(bool gained) override;
  std::vector<std::string> UI_Describe() const override;

 private:
  KvRect Track() const;
  double ValueOfTick(float tick) const;
  double ValueAt(KvPoint global) const;
  void Step(int direction);
  void EndDrag(InteractionPhase phase);

  std::vector<float> ticks_{0, 1};
  std::optional<double> beforeDrag_;
};

/// A number that is typed, or stepped with Up and Down. Text that is no number is taken back.
class UI_UnitNumberEdit : public UI_InteractiveControlView {
 public:
  UI_UnitNumberEdit();

  void SetDecimalPlaces(int places) { decimalPlaces_ = places; }
  void SetValue(double value) override;

  bool UI_GainKeyboardFocus(FocusReason reason) override { return edit_.UI_GainKeyboardFocus(reason); }
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
  void UI_SizeChanged(const KvRect& frame) override { edit_.UI_SetLocalRectF(frame.MovedTo({})); }

 private:
  void CommitText();

  UI_TextEdit& edit_;
  int decimalPlaces_ = 0;
};

/// Shows a part of its content, with a scroll bar over the right edge when that is higher.
class UI_ScrollView : public UI_Node {
 public:
  UI_ScrollView();

  UI_SubView& GetContentView() const { return content_; }
  void SetContentRectF(const KvRect& rect);
  void SetScrollBarSize(KvReal size) { scrollBarSize_ = size; }

  /// Scrolls as little as it takes to show this node of the content.
  void Reveal(const UI_Node& descendant);

  bool UI_DoMouseEvent(const MouseEvent& event) override;
  void UI_SizeChanged(const KvRect& frame) override;
  std::optional<ItemPlace> UI_RevealItem(const std::string& text) override;

 private:
  UI_SubView& content_;
  UI_ScrollBar& scrollBar_;
  KvReal scrollBarSize_ = theme::kScrollBarWidth;
};

/// Scrolls every scroll view that holds the node so that it can be seen, as a person would before using it.
void RevealInScrollViews(const UI_Node& node);

/// A small window for `RunModal`. Return, Escape and a press outside close it.
class UI_PopupModalDialog : public UI_Window {
 public:
  explicit UI_PopupModalDialog(std::string name);
  bool UI_DoKeyboardEvent(const KeyEvent& event) override;
};

}  // namespace qynui
