/*
 * Ties each widget to its node in the UI tree and runs the widget's life in panels and windows.
 * Node events go through Host, which hands them to the widget's own handlers. AddWidget sets the
 * parent, joins the nodes, then calls DoPostCreate and WindowShown if the panel has already been
 * through them; Release takes a widget out again. Observers are attached in WindowShown and
 * detached in WindowHidden. Hosted controls are treated apart: the widget keeps its own shown and
 * enabled flags for them, and the node answers for their focus.
 */
#include "folvane/widgets/control_view.h"

#include <algorithm>

#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"
#include "folvane/object/timer.h"
#include "folvane/ui/controls.h"
#include "folvane/ui/desktop.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/hosted_control.h"
#include "folvane/widgets/resource.h"

using qynui::KeyEvent;
using qynui::MouseEvent;

namespace {

/// The server comes first, so that it is there for the widget's own observer.
constexpr KvIID kUsualObservers[] = {kTargetServerIID, IObserver::kIID};

void ForEachObserver(const IControlView& view, std::span<const KvIID> ids, void (IObserver::*operation)()) {
  for (const KvIID iid : ids) {
    // An ID that the widget does not implement is skipped, so the usual list also fits widgets
    // with one observer or none.
    if (const Ref observer = Query<IObserver>(view, iid)) (*observer.*operation)();
  }
}

bool IsHostedControl(const qynui::UI_Node& node) { return dynamic_cast<const FV_UI_ViewBase*>(&node) != nullptr; }

}  // namespace

void IControlView::Show(bool show) {
  qynui::UI_Node& node = Get_UI_Node();
  // For a hosted control only the widget's flag changes, not the node's own shown state, so the
  // repaint and the loss of focus have to be asked for here.
  if (!IsHostedControl(node)) return node.UI_Show(show);
  auto& view = static_cast<QYControlView&>(*this);
  if (view.widgetShown_ == show) return;
  node.UI_Invalidate();
  view.widgetShown_ = show;
  node.UI_Invalidate();
  if (!show) node.UI_LoseKeyboardFocus();
}

bool IControlView::IsEnabled() const {
  const qynui::UI_Node& node = Get_UI_Node();
  // Node and widget can each disable a hosted control; it is enabled only if both agree.
  return node.UI_IsSelfEnabled() && (!IsHostedControl(node) || static_cast<const QYControlView&>(*this).widgetEnabled_);
}

void IControlView::Enable(bool enable) {
  qynui::UI_Node& node = Get_UI_Node();
  if (!IsHostedControl(node)) return node.UI_Enable(enable);
  if (std::exchange(static_cast<QYControlView&>(*this).widgetEnabled_, enable) == enable) return;
  node.UI_Invalidate();
  if (!enable) node.UI_LoseKeyboardFocus();
}

void DrawWidgetView(const IControlView& widget, qynui::Painter& painter) {
  // DrawNode leaves out QY_Draw for a hosted control, so the widget's part of the drawing can be
  // reached through here instead.
  static_cast<const QYControlView&>(widget).QY_Draw(painter);
}

QYControlView::QYControlView(IKvUnknown* boss, qynui::NodePtr node) : CKvUnknown(boss) { Set_UI_Node(std::move(node)); }

QYControlView::~QYControlView() {
  // The node may outlive the view by an event, and its handler knows the view.
  if (auto* control = dynamic_cast<qynui::UI_ControlView*>(node_.get())) control->NotifyWhenChanged(nullptr);
  // host_ is a member of this view, so the node must not keep pointing at it.
  node_->UI_SetHost(nullptr);
  if (qynui::UI_Node* parent = node_->UI_GetParent()) parent->UI_RemoveChild(*node_);
}

void QYControlView::Set_UI_Node(qynui::NodePtr node) {
  node_ = std::move(node);
  if (node_) node_->UI_SetHost(&host_);
}

void QYControlView::Init(WidgetID id, const KvRect& frame) {
  id_ = id;
  SetFrame(frame);
}

void QYControlView::Configure(const WidgetResource& resource) {
  Init(resource.id, resource.frame);
  node_->UI_SetNodeID(std::string(resource.name));
  node_->UI_SetToolTip(resource.tip);
  node_->UI_SetBackground(resource.background);
  node_->UI_SetAnchor(resource.anchor);
  Show(resource.shown);
  Enable(resource.enabled);
}

void QYControlView::SetRsrcID(RsrcID id) {
  if (std::exchange(rsrcID_, id) != id) Invalidate();
}

void QYControlView::Hilite(bool hilited) {
  if (std::exchange(hilited_, hilited) != hilited) Invalidate();
}

std::vector<Ref<QYControlView>> QYControlView::Children() const {
  std::vector<Ref<QYControlView>> children;
  if (const Ref panel = Query<IPanelControlData>(this)) {
    // Collected as strong references in a separate list, so callbacks may change the panel while
    // the callers loop.
    for (const auto& child : panel->GetWidgets()) children.emplace_back(static_cast<QYControlView*>(child.Get()));
  }
  return children;
}

void QYControlView::DoPostCreate() {
  postCreated_ = true;
  for (const auto& child : Children()) {
    // The flag is set before the call, so a child that AddWidget has already prepared is not
    // prepared twice.
    if (!std::exchange(child->postCreated_, true)) child->DoPostCreate();
  }
}

void QYControlView::WindowShown() {
  if (std::exchange(inOpenWindow_, true)) return;
  const Ref observers = Query<CControlViewObservers>(this);
  // A CControlViewObservers on the widget replaces the usual two IDs instead of adding to them. A
  // parent attaches before its children.
  observers ? observers->OnDoAutoAttach(*this) : ForEachObserver(*this, kUsualObservers, &IObserver::AutoAttach);
  live_ = true;
  for (const auto& child : Children()) {
    // An observer that has just attached may have moved a child to another panel, or a child may
    // have been shown already.
    if (!child->inOpenWindow_ && child->parent_ == this) child->WindowShown();
  }
}

void QYControlView::WindowHidden() {
  if (!std::exchange(inOpenWindow_, false)) return;
  // Mirrors WindowShown: the flag goes off before anything detaches, and the children detach
  // before the widget's own observers.
  live_ = false;
  for (const auto& child : Children()) child->WindowHidden();
  const Ref observers = Query<CControlViewObservers>(this);
  observers ? observers->OnDoAutoDetach(*this) : ForEachObserver(*this, kUsualObservers, &IObserver::AutoDetach);
}

void QYControlView::WindowClosed() {
  for (const auto& child : Children()) child->WindowClosed();
}

void QYControlView::ReadWrite(IKvStream& stream) {
  // Serves both directions: the locals start with the current values, which a writing stream saves
  // and a reading one replaces. The setters at the end then apply what was read. The order of the
  // transfers is the stored layout.
  KvRect frame = GetFrame();
  bool shown = IsShown(), enabled = IsEnabled();
  stream.XferID(id_);
  stream.XferID(rsrcID_);
  for (KvReal* edge : {&frame.left, &frame.top, &frame.right, &frame.bottom}) stream.XferReal(*edge);
  stream.XferBool(shown);
  stream.XferBool(enabled);
  SetFrame(frame);
  Show(shown);
  Enable(enabled);
}

void QYControlView::Host::DrawNode(qynui::Painter& painter) {
  // The widget's drawing comes first and so lies under the node's.
  if (!IsHostedControl(*view.node_)) view.QY_Draw(painter);
  view.node_->UI_Draw(painter);
}

bool QYControlView::Host::HandleMouse(const MouseEvent& event) {
  const Ref handler = Query<IEventHandler>(view);
  if (!handler) return false;
  switch (event.action) {
    case MouseEvent::Action::kDown: return handler->LButtonDn(event);
    case MouseEvent::Action::kDrag: return handler->MouseDrag(event);
    case MouseEvent::Action::kUp: return handler->LButtonUp(event);
    case MouseEvent::Action::kMove: return handler->MouseMove(event);
    case MouseEvent::Action::kWheel: return handler->MouseWheel(event);
  }
  return false;
}

bool QYControlView::Host::HandleKey(const KeyEvent& event) {
  const Ref handler = Query<IEventHandler>(view);
  if (!handler) return false;
  // KeyCmd gets a press only if KeyDown has refused it.
  return event.IsPress() ? handler->KeyDown(event) || handler->KeyCmd(event) : handler->KeyUp(event);
}

void QYControlView::Host::HandleFocus(bool gained) {
  if (const Ref handler = Query<IEventHandler>(view))
    gained ? handler->PostGetKeyFocus() : handler->PostGiveUpKeyFocus();
}

void QYControlView::Host::HandleHover(bool entered) {
  if (const Ref rollOver = Query<IMouseRollOver>(view)) entered ? rollOver->RollIn() : rollOver->RollOut();
}

void QYControlView::Host::HandleHoverMove() {
  if (const Ref rollOver = Query<IMouseRollOver>(view)) rollOver->RollMove();
}

bool QYControlView::Host::CanHaveFocus() const {
  // QYControlEventHandler answers no for every hosted control, which could then never take the
  // focus, so the node is asked directly.
  if (IsHostedControl(*view.node_)) return view.node_->UI_WantsKeyboardFocus();
  const Ref handler = Query<IEventHandler>(view);
  return handler && handler->CanHaveKeyFocus();
}

bool QYControlView::Host::IsTabStop() const {
  if (IsHostedControl(*view.node_)) return view.node_->UI_WantsKeyboardFocusFromAdvance();
  const Ref handler = Query<IEventHandler>(view);
  return handler && handler->WantsTabKeyFocus();
}

KvString QYControlView::Host::GetTip() const {
  const Ref tip = Query<ITip>(view);
  return tip ? tip->GetTipText() : view.node_->UI_GetToolTip();
}

qynui::Cursor QYControlView::Host::GetCursor() const {
  const Ref provider = Query<ICursorProvider>(view);
  return provider ? provider->GetCursor() : view.node_->UI_GetCursor();
}

HOST_PERSISTENT_IMPLEMENTATION(QYControlView);

class CPanelControlData final : public CKvUnknown<IPanelControlData> {
 public:
  explicit CPanelControlData(IKvUnknown* boss) : CKvUnknown(boss) {}

  ~CPanelControlData() override {
    // Other references may keep a child alive after the panel, so its parent_ must not go on
    // pointing at the panel's view.
    for (; !widgets_.empty(); widgets_.pop_back()) View(*widgets_.back()).parent_ = nullptr;
  }

  std::span<const Ref<IControlView>> GetWidgets() const override { return widgets_; }

  void AddWidget(const Ref<IControlView>& widget, std::optional<std::size_t> position) override {
    const Ref child = &View(*widget);
    const Ref own = Query<QYControlView>(this);
    // A widget has one parent, so it leaves its former panel first, while child keeps it alive.
    // For a move within one panel, the position therefore counts after the removal.
    if (const Ref former = Query<IPanelControlData>(child->parent_)) former->RemoveWidget(*child);

    child->parent_ = own.Get();
    // No position, or one past the end, appends: in a panel of 3, position 7 becomes 3.
    widgets_.insert(widgets_.begin() + std::min(position.value_or(widgets_.size()), widgets_.size()), child);
    own->node_->UI_AddChild(child->node_, position);
    // Catches up on the steps the panel has been through. DoPostCreate comes before WindowShown,
    // so that the widget is complete when its observers attach.
    if (own->postCreated_ && !std::exchange(child->postCreated_, true)) child->DoPostCreate();
    if (own->inOpenWindow_) child->WindowShown();
  }

  void RemoveWidget(const IControlView& widget) override {
    const auto found = std::ranges::find(widgets_, &widget, &Ref<IControlView>::Get);
    if (found == widgets_.end()) return;
    // The copy keeps the widget alive when the panel's entry goes, and the list is already up to
    // date when observers run in Release.
    std::vector removed{*found};
    widgets_.erase(found);
    Release(std::move(removed));
  }

  void RemoveAll() override { Release(std::exchange(widgets_, {})); }

 private:
  /// Every view derives from `QYControlView`.
  static QYControlView& View(IControlView& view) { return static_cast<QYControlView&>(view); }

  static void Release(std::vector<Ref<IControlView>> removed) {
    for (auto widget = removed.rbegin(); widget != removed.rend(); ++widget) {
      QYControlView& child = View(**widget);
      // Comes while parent_ and the node's place are still intact, so observers that detach can
      // still find the panel.
      if (child.inOpenWindow_) child.WindowHidden();
      child.parent_ = nullptr;
      if (qynui::UI_Node* parent = child.node_->UI_GetParent()) parent->UI_RemoveChild(*child.node_);
    }
    // A widget may be removed from inside its own handler; the queued call holds the references,
    // so that it outlives that handler.
    if (!removed.empty()) RunLater([keptAlive = std::move(removed)] {});
  }

  std::vector<Ref<IControlView>> widgets_;
};
HOST_IMPLEMENTATION(CPanelControlData);

void CControlViewObservers::AddObserverID(KvIID iid) {
  // An ID is listed once, so its observer is not attached twice; the order of adding is the order
  // of attaching.
  if (std::ranges::count(ids_, iid) == 0) ids_.push_back(iid);
}

void CControlViewObservers::OnDoAutoAttach(IControlView& view) { ForEachObserver(view, ids_, &IObserver::AutoAttach); }

void CControlViewObservers::OnDoAutoDetach(IControlView& view) { ForEachObserver(view, ids_, &IObserver::AutoDetach); }

void CControlViewObservers::ReadWrite(IKvStream& stream) {
  stream.XferList(ids_, [&](KvIID& iid) { stream.XferID(iid); });
}

bool QYControlEventHandler::PassOn(const MouseEvent& event) {
  return GetNodeOf<qynui::UI_Node>(this)->UI_DoMouseEvent(event);
}

bool QYControlEventHandler::KeyDown(const KeyEvent& event) {
  return GetNodeOf<qynui::UI_Node>(this)->UI_DoKeyboardEvent(event);
}

bool QYControlEventHandler::KeyCmd(const KeyEvent&) { return false; }

bool QYControlEventHandler::KeyUp(const KeyEvent& event) {
  return GetNodeOf<qynui::UI_Node>(this)->UI_DoKeyboardEvent(event);
}

// A hosted control asks these of the widget, which then answers as a plain widget does: no focus, and Tab where it can.

bool QYControlEventHandler::CanHaveKeyFocus() const {
  const auto* node = GetNodeOf<qynui::UI_Node>(this);
  return !IsHostedControl(*node) && node->UI_WantsKeyboardFocus();
}

bool QYControlEventHandler::WantsTabKeyFocus() const {
  const auto* node = GetNodeOf<qynui::UI_Node>(this);
  return IsHostedControl(*node) || node->UI_WantsKeyboardFocusFromAdvance();
}

void QYControlEventHandler::PostGetKeyFocus() { GetNodeOf<qynui::UI_Node>(this)->UI_FocusChanged(true); }

void QYControlEventHandler::PostGiveUpKeyFocus() { GetNodeOf<qynui::UI_Node>(this)->UI_FocusChanged(false); }

HOST_IMPLEMENTATION(QYControlEventHandler);

Ref<IControlView> GetWidgetFromUI_Node(const qynui::UI_Node& node) {
  // Climbs to the nearest node with a host, so a part inside a control yields the control's
  // widget, and a branch without hosts gives null. Every host must be a QYControlView::Host for
  // the cast to hold.
  if (node.UI_GetHost()) return &static_cast<QYControlView::Host*>(node.UI_GetHost())->view;
  return node.UI_GetParent() ? GetWidgetFromUI_Node(*node.UI_GetParent()) : nullptr;
}

namespace {

void LogUse(AnyInterface widget, std::string category) {
  const Ref analytics = QuerySession<IAnalytics>();
  const auto* node = GetNodeOf<qynui::UI_Node>(widget);
  // Does nothing without an analytics service or a node, so callers need no check of their own.
  if (analytics && node) analytics->Log({std::move(category), "Used", node->UI_GetNodeID()});
}

constexpr ImplementationID kFeatureUseUtilsImpl = NamedID("FeatureUseUtils");
const BossTable kBosses{{.addTo = kUtilsBoss, .with = {{IFeatureUseUtils::kIID, kFeatureUseUtilsImpl}}}};

class FeatureUseUtils final : public CKvUnknown<IFeatureUseUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  void NoteFeatureUse(IKvUnknown* observer) override { LogUse(observer, "Feature"); }
};
HOST_IMPLEMENTATION(FeatureUseUtils);

}  // namespace

void LogControlUse(AnyInterface widget) { LogUse(widget, "Control"); }

namespace FV::os_utils {

KvReal GetViewScaleFactorReal(const IControlView& view) {
  const qynui::UI_Node* root = &view.Get_UI_Node();
  while (root->UI_GetParent()) root = root->UI_GetParent();
  // A view that is not on the screen yet is going to be on the one screen there is.
  const auto* desktop = dynamic_cast<const qynui::Desktop*>(root);
  if (!desktop) desktop = qynui::Desktop::Current();
  // A scale of 1 is used when there is no desktop at all.
  return desktop ? desktop->GetScale() : 1;
}

}  // namespace FV::os_utils
