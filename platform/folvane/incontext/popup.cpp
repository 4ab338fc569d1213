/*
 * Places in-context popups and decides when they close. A caller sets the anchor and the area,
 * then PlaceWindow measures the visible children, tries the positions in the helper's order and
 * opens the window at the first that leaves the anchor uncovered. Meanwhile the popup's node
 * passes presses, moves, wheel turns and keys to the event handler on the same boss, whose
 * defaults close the popup on a key or on a press or wheel turn outside it, without claiming the
 * event.
 */
#include "folvane/incontext/popup.h"

#include "folvane/object/implementations.h"
#include "folvane/ui/event_overrider.h"
#include "folvane/widgets/resource.h"

using qynui::KeyEvent;
using qynui::MouseEvent;

namespace {

using Position = PositioningHelper::PositionEnum;

constexpr ImplementationID kInContextPopupImpl = NamedID("InContextPopup");
constexpr ImplementationID kInContextPopupViewImpl = NamedID("InContextPopupView");
constexpr ImplementationID kPositioningHelperImpl = NamedID("PositioningHelper");
constexpr ImplementationID kOverriddenEventHandlerImpl = NamedID("OverriddenEventHandler");

const BossTable kBosses{{.id = kInContextPopupBoss,
                         .parent = kWindowBoss,
                         .with = {{IControlView::kIID, kInContextPopupViewImpl},
                                  {IInContextPopup::kIID, kInContextPopupImpl},
                                  {PositioningHelper::kIID, kPositioningHelperImpl},
                                  {OverriddenEventHandler::kIID, kOverriddenEventHandlerImpl}}}};

// Taking the maximum last lets the left and top edges win when the frame is too large. In an area
// from 0 to 300, a frame 80 wide at 260 moves to 220, and one 400 wide starts at 0.
KvRect MovedInto(const KvRect& frame, const KvRect& area) {
  return frame.MovedTo({std::max(std::min(frame.left, area.right - frame.Width()), area.left),
                        std::max(std::min(frame.top, area.bottom - frame.Height()), area.top)});
}

// Any position not named here means below. Above an anchor whose top is 100, a popup 30 high
// starts at 66.
KvPoint OriginAt(Position position, const KvRect& anchor, KvPoint size) {
  constexpr KvReal kGap = 4;
  switch (position) {
    case Position::kAbove: return {anchor.left, anchor.top - kGap - size.y};
    case Position::kRight: return {anchor.right + kGap, anchor.top};
    case Position::kLeft: return {anchor.left - kGap - size.x, anchor.top};
    default: return {anchor.left, anchor.bottom + kGap};
  }
}

class InContextPopup final : public CKvUnknown<IInContextPopup> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetAnchor(const KvRect& anchor, const KvRect& area) override {
    anchor_ = anchor;
    area_ = area;
  }

  void PlaceWindow() override {
    KvRect content;
    // Hidden children do not count, so the layout must be settled before this call.
    for (const auto& child : Query<IPanelControlData>(this)->GetWidgets()) {
      if (child->IsShown()) content = content.Union(child->GetFrame());
    }
    // Set before the window opens, so code that runs during the opening already sees it. Nothing
    // resets it, so it does not tell whether the window is still open.
    placed_ = true;
    // The right and bottom edges serve as width and height, because the children's frames start
    // from the popup's own origin. A border to the left of the first child is thereby included.
    Query<IWindow>(this)->OpenWindow(FindPlace({content.right, content.bottom}));
  }

  bool IsPlaced() const override { return placed_; }

 private:
  /// Without room anywhere, the first position serves, over the anchor.
  KvRect FindPlace(KvPoint size) const {
    // The test uses the frame after it was moved into the area, since that move can push it over
    // the anchor. With an area top of 0, an anchor top of 20 and a height of 30, above would start
    // at -14; moved to 0 it reaches 30 and overlaps, so the next position is tried.
    const auto frameAt = [&](Position at) { return MovedInto(KvRect::At(OriginAt(at, anchor_, size), size), area_); };
    const auto order = Query<PositioningHelper>(this)->GetPositionOrder();
    const auto clear = std::ranges::find_if(order, [&](Position at) { return !frameAt(at).Intersects(anchor_); });
    // The order must name at least one position, as the fallback reads its first entry.
    return frameAt(clear == order.end() ? order.front() : *clear);
  }

  KvRect anchor_;
  KvRect area_;
  bool placed_ = false;
};

// The click count matters for the left button only. One click goes to LButtonDn, two to four have
// their own methods, and five or more share ButtonQuintClk.
bool OfferPress(OverriddenEventHandler& handler, const MouseEvent& event) {
  if (event.button == MouseEvent::Button::kRight) return handler.RButtonDn(event);
  if (event.button == MouseEvent::Button::kMiddle) return handler.MButtonDn(event);
  switch (event.clicks) {
    case 2: return handler.ButtonDblClk(event);
    case 3: return handler.ButtonTrplClk(event);
    case 4: return handler.ButtonQuadClk(event);
    default: return event.clicks > 4 ? handler.ButtonQuintClk(event) : handler.LButtonDn(event);
  }
}

class PopupNode final : public qynui::UI_Node, public qynui::EventOverrider {
 public:
  bool Override(const MouseEvent& event) override {
    // The reference keeps the handler alive during the call, even when the press closes the popup.
    // Other actions, such as a release, are not offered.
    switch (const Ref handler = Handler(); event.action) {
      case MouseEvent::Action::kDown: return OfferPress(*handler, event);
      case MouseEvent::Action::kMove: return handler->MouseMove(event);
      case MouseEvent::Action::kWheel: return handler->MouseWheel(event);
      default: return false;
    }
  }

  bool Override(const KeyEvent& event) override {
    const Ref handler = Handler();
    // KeyCmd gets its turn only if KeyDown did not claim the event and the key produced text. The
    // default KeyDown answers false, so KeyCmd is asked even after the popup was told to close.
    return handler->KeyDown(event) || (!event.text.empty() && handler->KeyCmd(event));
  }

 private:
  Ref<OverriddenEventHandler> Handler() const { return Query<OverriddenEventHandler>(GetWidgetFromUI_Node(*this)); }
};

class InContextPopupView final : public QYHostedWidgetView<PopupNode> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;

  void DoPostCreate() override {
    QYHostedWidgetView::DoPostCreate();
    qynui::UI_Window& window = Query<IWindow>(this)->GetFrameNode();
    window.SetKind(qynui::UI_Window::Kind::kSticky);
    // The popup opens without taking the focus, so typing can go on in the text.
    window.SetTakesFocus(false);
  }
};

HOST_IMPLEMENTATION(InContextPopup);
HOST_PERSISTENT_IMPLEMENTATION(InContextPopupView);
HOST_IMPLEMENTATION(PositioningHelper);
HOST_IMPLEMENTATION(OverriddenEventHandler);

}  // namespace

// Answers false for a press inside too, which leaves the press to the popup's own widgets.
bool OverriddenEventHandler::LButtonDn(const MouseEvent& event) {
  if (!IsInside(event)) HideAndCloseDialog();
  return false;
}

// The qualified call, here and in the methods below, runs this class's version even where a
// derived class overrides LButtonDn.
bool OverriddenEventHandler::ButtonDblClk(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

bool OverriddenEventHandler::ButtonTrplClk(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

bool OverriddenEventHandler::ButtonQuadClk(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

bool OverriddenEventHandler::ButtonQuintClk(const MouseEvent& event) {
  return OverriddenEventHandler::LButtonDn(event);
}

bool OverriddenEventHandler::RButtonDn(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

bool OverriddenEventHandler::MButtonDn(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

bool OverriddenEventHandler::MouseWheel(const MouseEvent& event) { return OverriddenEventHandler::LButtonDn(event); }

// Closes for whichever key arrives, without a look at the event.
bool OverriddenEventHandler::KeyDown(const KeyEvent&) {
  HideAndCloseDialog();
  return false;
}

// The event's position must be in global coordinates, like the rectangle.
bool OverriddenEventHandler::IsInside(const MouseEvent& event) const {
  return Query<IWindow>(this)->GetFrameNode().UI_GetGlobalRect().Contains(event.position);
}

void OverriddenEventHandler::HideAndCloseDialog() { Query<IWindow>(this)->CloseWindow(); }
