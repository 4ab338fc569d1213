/*
 * Builds the main window's content and keeps it arranged: panels docked at the top, a scrolling
 * dock at the right, and the story in the space that remains. `Open` creates the views, attaches
 * them to the desktop and lays them out; `Close` takes them down again. `LayOut` computes all
 * positions from the current sizes and visibility, and runs again whenever the root changes size.
 * The undo, redo and select-all actions are defined here too, and reach the session or selection
 * when they run.
 */
#include "app/workspace.h"

#include <algorithm>

#include "folvane/object/implementations.h"
#include "folvane/text/story_view.h"

namespace {

using namespace qynui;
using Dock = PanelResource::Dock;

// Also the side of the square at a header's right end that holds the menu button.
constexpr KvReal kHeaderHeight = 32;
constexpr KvReal kMargin = 12;

constexpr ImplementationID kWorkspaceImpl = NamedID("Workspace");
constexpr ImplementationID kEditActionsImpl = NamedID("EditActions");
constexpr ClassID kEditActionsBoss = NamedID("EditActionsBoss");
constexpr ActionID kUndoAction = NamedID("Undo");
constexpr ActionID kRedoAction = NamedID("Redo");
constexpr ActionID kSelectAllAction = NamedID("SelectAll");

// Adding the workspace to the session is what lets other code query the session for the panel
// manager. The edit actions get a boss of their own, which the action table below refers to.
const BossTable kBosses{
    {.addTo = kSessionBoss, .with = {{IPanelMgr::kIID, kWorkspaceImpl}}},
    {.id = kEditActionsBoss, .with = {{IActionComponent::kIID, kEditActionsImpl}}},
};

const ActionTable kActions{
    {kUndoAction, kEditActionsBoss, "Undo"_key, "Ctrl+Z"},
    {kRedoAction, kEditActionsBoss, "Redo"_key, "Ctrl+Shift+Z"},
    {kSelectAllAction, kEditActionsBoss, "Select All"_key, "Ctrl+A"},
};

const StringTable kStrings{{"Undo", "", "取り消し"},
                           {"Redo", "", "やり直し"},
                           {"Select All", "", "すべてを選択"},
                           {"Panel menu", "", "パネルメニュー"}};

class EditActions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  void DoAction(ActionID action, IKvUnknown*) override {
    if (action == kUndoAction) QuerySession<IUndoHistory>()->Undo();
    if (action == kRedoAction) QuerySession<IUndoHistory>()->Redo();
    // The range is looked up when the action runs, so it covers the story as it is then.
    if (action == kSelectAllAction) QuerySelection<ITextSelection>()->SelectText(QueryActiveStory()->WholeRange());
  }
};
HOST_IMPLEMENTATION(EditActions);
HOST_IMPLEMENTATION(Workspace);

/// Shows through the gaps of one pixel between the parts, as lines.
class WorkspaceRoot final : public UI_Node {
 public:
  explicit WorkspaceRoot(Workspace& workspace) : workspace_(workspace) { UI_SetBackground(theme::kBorder); }
  void UI_SizeChanged(const KvRect&) override { workspace_.LayOut(); }

 private:
  Workspace& workspace_;
};

// The header is as wide as its panel. It gets a button only if the resource has a menu, whose node
// ID is the panel's with "-menu" added: "layers" gives "layers-menu".
NodePtr MakeHeader(const PanelResource& resource, const Ref<IControlView>& view) {
  auto header = std::make_shared<UI_Node>();
  const KvRect bounds = KvRect::At(0, 0, view->GetFrame().Width(), kHeaderHeight);
  header->UI_SetLocalRectF(bounds);
  header->UI_SetBackground(theme::kPanelHeader);
  header->UI_Add<UI_StaticText>(bounds.Inset(kMargin, 0), resource.title, TextStyle{.bold = true});
  if (resource.menu.empty()) return header;

  auto& button =
      header->UI_Add<UI_Button>(KvRect::At(bounds.right - kHeaderHeight, 0, kHeaderHeight, kHeaderHeight).Inset(4, 4),
                                KvString(), UI_Button::Look::kFlat);
  button.SetIcon("menu");
  button.UI_SetAnchor(kAnchorRight);
  button.UI_SetToolTip("Panel menu"_key);
  button.UI_SetNodeID(view->Get_UI_Node().UI_GetNodeID() + "-menu");
  // The menu is built anew at each press, so it reflects the panel's state at that moment.
  // `resource` is held by reference and must outlive the button, while `view` is held by its own
  // reference.
  button.NotifyWhenChanged([&button, &resource, view] {
    const auto menu = std::make_shared<UI_Menu>(BuildMenu(resource.menu, view), UI_Menu::Options());
    menu->UI_SetNodeID("menu");
    menu->Popup(button.UI_GetGlobalRect());
  });
  return header;
}

}  // namespace

void Workspace::Open(Desktop& desktop) {
  root_ = std::make_shared<WorkspaceRoot>(*this);
  root_->UI_SetAnchor(kStretchBoth);
  // Creation is split in two so that `story_` is already set when `DoPostCreate` runs, and code
  // called from there can get the story view.
  story_ = CreateWidgetNoInit({.boss = kStoryViewBoss, .name = "story"});
  story_->DoPostCreate();
  root_->UI_AddChild(story_->Get_UI_Node().shared_from_this());
  sideDock_ = std::make_shared<UI_ScrollView>();
  sideDock_->UI_SetBackground(theme::kPanel);
  root_->UI_AddChild(sideDock_);
  // Panels come after the story view, so a panel can find it while it is being created.
  for (const PanelResource& resource : PanelTable::All()) AddPanel(resource);

  root_->UI_SetLocalRectF(desktop.UI_GetBounds());
  desktop.UI_AddChild(root_);
  desktop.SetShortcutHandler(
      [](const KeyEvent& event) { return QuerySession<IActionManager>()->PerformShortcut(event); });
  // The views are told that the window is shown only after all of them exist and hang below the
  // desktop.
  story_->WindowShown();
  for (const Panel& panel : panels_) panel.view->WindowShown();
  // Laid out once more, as a view may have changed its size or visibility on being shown.
  LayOut();
  story_->Get_UI_Node().UI_GainKeyboardFocus();
}

// Side panels go into the dock's scrolling content, each with a header; others go straight below
// the root. `LayOut` relies on this, as it uses the header of every shown panel that is not at the
// top without checking for null.
void Workspace::AddPanel(const PanelResource& resource) {
  Panel panel{resource.dock, CreateWidget(resource.view)};
  UI_Node& node = panel.view->Get_UI_Node();
  node.UI_SetBackground(theme::kPanel);
  if (resource.dock == Dock::kSide) {
    panel.header = MakeHeader(resource, panel.view);
    sideDock_->GetContentView().UI_AddChild(panel.header);
  }
  (resource.dock == Dock::kSide ? &sideDock_->GetContentView() : root_.get())->UI_AddChild(node.shared_from_this());
  panels_.push_back(std::move(panel));
}

// The reverse of `Open`, which must have run before. Views hear of the closing while they are
// still in the tree; only then is the root removed and the references dropped.
void Workspace::Close() {
  for (const Panel& panel : panels_) {
    panel.view->WindowHidden();
    panel.view->WindowClosed();
  }
  story_->WindowHidden();
  root_->UI_GetParent()->UI_RemoveChild(*root_);
  panels_.clear();
  story_ = nullptr;
  sideDock_.reset();
  root_.reset();
}

// Gives null for an ID that no panel has.
Ref<IControlView> Workspace::FindPanel(WidgetID id) const {
  const auto found = std::ranges::find(panels_, id, [](const Panel& panel) { return panel.view->GetWidgetID(); });
  return found == panels_.end() ? nullptr : found->view;
}

void Workspace::LayOut() {
  // There is nothing to arrange before `Open` or after `Close`.
  if (!root_) return;
  const KvRect bounds = root_->UI_GetBounds();
  KvReal top = 0, sideWidth = 0, sideTop = 0;
  for (const auto& [dock, view, header] : panels_) {
    // This comes before hidden panels are skipped, as the header of a hidden panel would otherwise
    // stay on screen.
    if (header) header->UI_Show(view->IsShown());
    if (!view->IsShown()) continue;
    const KvPoint size = view->GetFrame().Size();
    if (dock == Dock::kTop) {
      // A top panel keeps its height but is stretched to the full width. The extra pixel after it
      // lets the root's background show as a line.
      view->SetFrame(KvRect::At(0, top, bounds.Width(), size.y));
      top += size.y + 1;
    } else {
      header->UI_SetLocalRectF(KvRect::At(0, sideTop, size.x, kHeaderHeight));
      // A side panel keeps its own size below its header, and the widest one sets the width of the
      // dock.
      view->SetFrame(KvRect::At({0, sideTop + kHeaderHeight}, size));
      sideTop += kHeaderHeight + size.y;
      sideWidth = std::max(sideWidth, size.x);
    }
  }
  // Panels that are higher than the window scroll, beside a bar of their own rather than under it.
  const KvReal dockWidth = sideWidth + (sideTop > bounds.bottom - top ? theme::kScrollBarWidth : 0);
  // With a window 700 high and a top panel of 40, `top` is 41 and 659 remain. Side panels of 300
  // and 400 need 764 with their headers, so the dock is widened by the scroll bar. The content
  // keeps the panels' width, and the story ends one pixel left of the dock.
  sideDock_->UI_SetLocalRectF({bounds.right - dockWidth, top, bounds.right, bounds.bottom});
  sideDock_->SetContentRectF(KvRect::At(0, 0, sideWidth, sideTop));
  story_->SetFrame({0, top, bounds.right - dockWidth - 1, bounds.bottom});
}
