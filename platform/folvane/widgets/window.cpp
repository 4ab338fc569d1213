#include "folvane/widgets/window.h"

#include "folvane/object/command.h"
#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/timer.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/resource.h"

void QYWindow::OpenWindow(const KvRect& frame) {
  if (IsOpen()) return SetFrame(frame);
  ApplyWindowTheme();
  const Ref panel = Query<IControlView>(this);
  panel->SetFrame(frame.MovedTo({}));
  window_->UI_AddChild(panel->Get_UI_Node().shared_from_this());

  // The handler holds the boss, and lets go of it when the window closes.
  window_->NotifyWhenClosed([self = Ref(this)] {
    self->window_->NotifyWhenClosed(nullptr);
    RunLater([self] {});
    self->PlatformWindowClosed();
  });
  window_->NotifyWhenDismissed([this] { Ref(this)->CloseWindow(); });
  window_->Open(frame);
  panel->WindowShown();
}

void QYWindow::SetFrame(const KvRect& frame) {
  Query<IControlView>(this)->SetFrame(frame.MovedTo({}));
  IsOpen() ? window_->Open(frame) : window_->UI_SetLocalRectF(frame);
}

void QYWindow::PlatformWindowClosed() {
  const Ref panel = Query<IControlView>(this);
  panel->WindowHidden();
  panel->WindowClosed();
}

namespace {

constexpr ImplementationID kQYWindowImpl = NamedID("QYWindow");
constexpr ImplementationID kDialogImpl = NamedID("Dialog");
constexpr ImplementationID kDialogViewImpl = NamedID("DialogView");

class Dialog final : public CKvUnknown<IDialog> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetTitle(const KvString& title) override { title_ = title; }

  bool Open() override {
    const Ref panel = Query<IControlView>(this);
    const Ref controller = Query<CDialogController>(this);
    const auto window = std::make_shared<qynui::UI_Dialog>(panel->Get_UI_Node().shared_from_this(),
                                                           qynui::UI_Dialog::Options{.title = title_});
    window->UI_SetNodeID("dialog");

    CmdUtils::SequenceContext sequence(title_);
    panel->WindowShown();
    if (controller) controller->InitializeDialogFields();
    const bool accepted = window->Run();
    if (accepted && controller) controller->ApplyDialogFields();
    panel->WindowHidden();
    panel->WindowClosed();
    if (!accepted) sequence.Abort();
    return accepted;
  }

 private:
  KvString title_;
};

class DialogView final : public QYControlView {
 public:
  using QYControlView::QYControlView;

  void Configure(const WidgetResource& resource) override {
    QYControlView::Configure(resource);
    Query<IDialog>(this)->SetTitle(resource.text);
  }
};

HOST_IMPLEMENTATION(QYWindow);
HOST_IMPLEMENTATION(Dialog);
HOST_PERSISTENT_IMPLEMENTATION(DialogView);

const BossTable kBosses{
    {.id = kWindowBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IWindow::kIID, kQYWindowImpl}, {IOwnerLink::kIID, kOwnerLinkImpl}}},
    {.id = kDialogBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kDialogViewImpl}, {IDialog::kIID, kDialogImpl}}},
};

}  // namespace
