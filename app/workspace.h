#pragma once

#include <vector>

#include "folvane/ui/desktop.h"
#include "folvane/ui/value_controls.h"
#include "folvane/widgets/action.h"

/// The main window's content: the story, with the panels of the `PanelTable`s above and beside it. On the session.
class Workspace final : public CKvUnknown<IPanelMgr> {
 public:
  using CKvUnknown::CKvUnknown;

  void Open(qynui::Desktop& desktop);
  void Close();

  Ref<IControlView> FindPanel(WidgetID id) const override;
  void LayOut() override;

  /// The `kStoryViewBoss`.
  const Ref<IControlView>& GetStoryView() const { return story_; }

 private:
  struct Panel {
    PanelResource::Dock dock;
    Ref<IControlView> view;
    qynui::NodePtr header;  ///< Only at the side.
  };

  void AddPanel(const PanelResource& resource);

  qynui::NodePtr root_;
  std::shared_ptr<qynui::UI_ScrollView> sideDock_;
  Ref<IControlView> story_;
  std::vector<Panel> panels_;
};
