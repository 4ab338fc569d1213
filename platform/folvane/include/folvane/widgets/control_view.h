#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "folvane/object/unknown.h"
#include "folvane/ui/node.h"

class IKvStream;
struct WidgetResource;

/// A widget's face on its node: geometry and state live in the node alone.
class IControlView : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x601};

  virtual qynui::UI_Node& Get_UI_Node() const = 0;

  /// Null for the top of a panel or window.
  virtual IControlView* GetParent() const = 0;

  virtual WidgetID GetWidgetID() const = 0;

  /// For a widget that code creates.
  virtual void Init(WidgetID id, const KvRect& frame) = 0;

  /// For one that a resource describes: takes over everything but the boss and the children.
  virtual void Configure(const WidgetResource& resource) = 0;

  /// The number of its picture, which an `IconTable` names.
  virtual RsrcID GetRsrcID() const = 0;
  virtual void SetRsrcID(RsrcID id) = 0;

  virtual bool IsHilited() const = 0;
  virtual void Hilite(bool hilited) = 0;

  // The life of a widget. The base of each passes the call on to the children.

  /// Once, when the whole view has been built.
  virtual void DoPostCreate() = 0;

  /// Its window has opened, or it was added to an open one. The base attaches its observers, shown or not.
  virtual void WindowShown() = 0;

  /// The reverse. The base detaches its observers.
  virtual void WindowHidden() = 0;

  /// After `WindowHidden`, when the window itself has closed.
  virtual void WindowClosed() = 0;

  KvRect GetFrame() const { return Get_UI_Node().UI_GetLocalRectF(); }
  KvRect GetBounds() const { return Get_UI_Node().UI_GetBounds(); }
  void SetFrame(const KvRect& frame) { Get_UI_Node().UI_SetLocalRectF(frame); }
  void Resize(KvPoint size) { SetFrame(KvRect::At(GetFrame().Origin(), size)); }
  void Invalidate() const { Get_UI_Node().UI_Invalidate(); }

  // Its own flags, whatever its parents' are. Those of a node that an adapter hosts are the widget's, and the node
  // says whether it is then shown (`FV_UI_ViewBase`).
  bool IsShown() const { return Get_UI_Node().UI_IsShown(); }
  void Show(bool show = true);
  void Hide() { Show(false); }
  bool IsEnabled() const;
  void Enable(bool enable = true);
  void Disable() { Enable(false); }
};

/// A widget's children, which it keeps alive. Their nodes are children of its node.
class IPanelControlData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x607};

  /// Invalid after a change.
  virtual std::span<const Ref<IControlView>> GetWidgets() const = 0;

  /// At the end by default. In an open window the widget gets `WindowShown`, after `DoPostCreate` if that is due.
  virtual void AddWidget(const Ref<IControlView>& widget, std::optional<std::size_t> position = {}) = 0;

  /// The widget stays alive until the current event has ended.
  virtual void RemoveWidget(const IControlView& widget) = 0;
  virtual void RemoveAll() = 0;
};
inline constexpr ImplementationID kCPanelControlDataImpl = NamedID("CPanelControlData");

/// The base of all views. By itself it hosts a plain node and draws nothing.
///
/// The host draws the view and then its node, and gives input and questions about the focus to the widget's event
/// handler, whose base asks the node. So a node that calls `QY_Draw` or the handler must not also be left to these.
class QYControlView : public CKvUnknown<IControlView> {
 public:
  explicit QYControlView(IKvUnknown* boss, qynui::NodePtr node = std::make_shared<qynui::UI_Node>());
  ~QYControlView() override;

  qynui::UI_Node& Get_UI_Node() const final { return *node_; }
  IControlView* GetParent() const final { return parent_; }
  WidgetID GetWidgetID() const final { return id_; }
  void Init(WidgetID id, const KvRect& frame) override;
  void Configure(const WidgetResource& resource) override;
  RsrcID GetRsrcID() const final { return rsrcID_; }
  void SetRsrcID(RsrcID id) override;
  bool IsHilited() const final { return hilited_; }
  void Hilite(bool hilited) override;
  void DoPostCreate() override;
  void WindowShown() override;
  void WindowHidden() override;
  void WindowClosed() override;

  bool IsInOpenWindow() const { return inOpenWindow_; }

  /// The widget's own flags, apart from its node's, where an adapter hosts the node.
  bool IsWidgetShown() const { return widgetShown_; }
  bool IsWidgetEnabled() const { return widgetEnabled_; }

  /// Its observers have finished attaching and have not begun to detach. Only then can a change be the user's.
  bool IsLive() const { return live_; }

  /// Its identifier, frame, picture and flags.
  void ReadWrite(IKvStream& stream);

  /// Draws in the widget's own coordinates, under whatever its node draws.
  virtual void QY_Draw(qynui::Painter&) const {}

 protected:
  /// Replaces the node. Only in a constructor, for a node that needs the view.
  void Set_UI_Node(qynui::NodePtr node);

 private:
  friend class CPanelControlData;
  friend class IControlView;
  friend Ref<IControlView> GetWidgetFromUI_Node(const qynui::UI_Node& node);

  struct Host final : qynui::UI_NodeHost {
    explicit Host(QYControlView& owner) : view(owner) {}

    void DrawNode(qynui::Painter& painter) override;
    bool HandleMouse(const qynui::MouseEvent& event) override;
    bool HandleKey(const qynui::KeyEvent& event) override;
    void HandleFocus(bool gained) override;
    void HandleHover(bool entered) override;
    void HandleHoverMove() override;
    bool CanHaveFocus() const override;
    bool IsTabStop() const override;
    KvString GetTip() const override;
    qynui::Cursor GetCursor() const override;

    QYControlView& view;
  };

  std::vector<Ref<QYControlView>> Children() const;

  Host host_{*this};
  qynui::NodePtr node_;
  IControlView* parent_ = nullptr;
  WidgetID id_{};
  RsrcID rsrcID_{};
  bool hilited_ = false;
  bool widgetShown_ = true;
  bool widgetEnabled_ = true;
  bool postCreated_ = false;
  bool inOpenWindow_ = false;
  bool live_ = false;
};
inline constexpr ImplementationID kQYControlViewImpl = NamedID("QYControlView");

/// A view that hosts a node of the class `Node`.
template <class Node>
class QYHostedWidgetView : public QYControlView {
 public:
  explicit QYHostedWidgetView(IKvUnknown* boss, std::shared_ptr<Node> node = std::make_shared<Node>())
      : QYControlView(boss, std::move(node)) {}

  Node& GetNode() const { return static_cast<Node&>(Get_UI_Node()); }

 protected:
  /// For a constructor that passed null because its node needs the view.
  void Set_UI_Node(std::shared_ptr<Node> node) { QYControlView::Set_UI_Node(std::move(node)); }
};

/// Says which observers of a widget are attached while its window is open. Without it, those under
/// `IObserver::kIID` and `kTargetServerIID` are.
class CControlViewObservers : public CKvUnknown<IKvUnknown> {
 public:
  static constexpr KvIID kIID = NamedID("IControlViewObservers");
  using CKvUnknown::CKvUnknown;

  void AddObserverID(KvIID iid);
  virtual void OnDoAutoAttach(IControlView& view);
  virtual void OnDoAutoDetach(IControlView& view);
  void ReadWrite(IKvStream& stream);

 private:
  std::vector<KvIID> ids_;
};

/// Under this identifier a panel has a second observer, its text target server.
inline constexpr KvIID kTargetServerIID{0xE109};

// Building widgets. An unknown view or boss class is a fault in the resources and throws.

/// Builds a view and gives it `DoPostCreate`.
Ref<IControlView> CreateWidget(RsrcID view);

/// Leaves `DoPostCreate` to the caller, or to the parent that it is added to.
Ref<IControlView> CreateWidgetNoInit(RsrcID view);
Ref<IControlView> CreateWidgetNoInit(const WidgetResource& resource);

// Finding widgets. `widget` is any interface of a widget's boss; each answers nothing for null.

/// The interface `T` of the descendant with this identifier, at any depth.
template <class T = IControlView>
Ref<T> FindWidget(AnyInterface widget, WidgetID id) {
  const Ref children = Query<IPanelControlData>(widget);
  if (!children) return nullptr;
  for (const auto& child : children->GetWidgets()) {
    if (child->GetWidgetID() == id) return Query<T>(child);
    if (Ref found = FindWidget<T>(child, id)) return found;
  }
  return nullptr;
}

/// The interface `T` of the nearest ancestor that has it.
template <class T>
Ref<T> QueryParentFor(AnyInterface widget, KvIID iid = T::kIID) {
  const Ref view = Query<IControlView>(widget);
  for (const IControlView* parent = view ? view->GetParent() : nullptr; parent; parent = parent->GetParent()) {
    if (Ref found = Query<T>(parent, iid)) return found;
  }
  return nullptr;
}

/// The same, beginning with the widget itself.
template <class T>
Ref<T> QuerySelfOrParentFor(AnyInterface widget, KvIID iid = T::kIID) {
  const Ref own = Query<T>(widget, iid);
  return own ? own : QueryParentFor<T>(widget, iid);
}

/// The interface `T` of the nearest widget with this identifier in the same panel or window.
/// Within a list it may find another row's: use `FindWidget` on the row there.
template <class T = IControlView>
Ref<T> RelatedWidget(AnyInterface widget, WidgetID id) {
  for (Ref view = Query<IControlView>(widget); view; view = view->GetParent()) {
    if (view->GetWidgetID() == id) return Query<T>(view);
    if (Ref found = FindWidget<T>(view, id)) return found;
  }
  return nullptr;
}

/// The widget's node, when it is a `Node`.
template <class Node>
Node* GetNodeOf(AnyInterface widget) {
  const Ref view = Query<IControlView>(widget);
  return view ? dynamic_cast<Node*>(&view->Get_UI_Node()) : nullptr;
}

/// The widget that hosts the node or its nearest ancestor.
Ref<IControlView> GetWidgetFromUI_Node(const qynui::UI_Node& node);

/// Tells analytics that the user used this control.
void LogControlUse(AnyInterface widget);

/// Where the host keeps which of its features a user has come to use. A utility.
class IFeatureUseUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x11583};

  /// The user has just changed the text through the control whose observer this is. Analytics hears of it as a
  /// feature's use, not a control's.
  virtual void NoteFeatureUse(IKvUnknown* observer) = 0;
};

namespace FV::os_utils {

/// Pixels to the unit, each way, of the screen that shows the view: 1, or more on a screen of high density. Frames,
/// events and drawing are in units whatever it is.
KvReal GetViewScaleFactorReal(const IControlView& view);

}  // namespace FV::os_utils
