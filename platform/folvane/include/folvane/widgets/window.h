#pragma once

#include <memory>

#include "folvane/object/unknown.h"
#include "folvane/ui/window.h"

/// Shows its boss's panel as a window, of the panel's size. An open window keeps its boss alive.
class IWindow : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x112};

  /// For its kind, owner and focus, to be set before opening. Its handlers are taken.
  virtual qynui::UI_Window& GetFrameNode() const = 0;

  /// `frame` is global. The panel gets `WindowShown` once the window is open.
  virtual void OpenWindow(const KvRect& frame) = 0;

  /// A request to close: Escape and a press outside come here too.
  virtual void CloseWindow() = 0;

  virtual void SetFrame(const KvRect& frame) = 0;

  bool IsOpen() const { return GetFrameNode().IsOpen(); }
  bool IsActive() const { return GetFrameNode().IsActive(); }
};

class QYWindow : public CKvUnknown<IWindow> {
 public:
  explicit QYWindow(IKvUnknown* boss, std::shared_ptr<qynui::UI_Window> window = std::make_shared<qynui::UI_Window>())
      : CKvUnknown(boss), window_(std::move(window)) {}

  qynui::UI_Window& GetFrameNode() const final { return *window_; }
  void OpenWindow(const KvRect& frame) override;
  void CloseWindow() override { window_->Close(); }
  void SetFrame(const KvRect& frame) override;

 protected:
  /// Before each opening.
  virtual void ApplyWindowTheme() {}

  /// However it closed. The base gives the panel `WindowHidden` and `WindowClosed`.
  virtual void PlatformWindowClosed();

 private:
  const std::shared_ptr<qynui::UI_Window> window_;
};

/// Shows its boss's panel as a modal dialog with OK and Cancel. What its widgets do to the text shows at once;
/// OK makes all of it one undo step, and Cancel takes it back.
class IDialog : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x611};

  virtual void SetTitle(const KvString& title) = 0;

  /// Answers when the dialog has closed; true for OK.
  virtual bool Open() = 0;
};

/// Optional on a dialog, for fields that no observer serves.
class CDialogController : public CKvUnknown<IKvUnknown> {
 public:
  static constexpr KvIID kIID = NamedID("IDialogController");
  using CKvUnknown::CKvUnknown;

  virtual void InitializeDialogFields() {}

  /// On OK, inside the dialog's undo step.
  virtual void ApplyDialogFields() {}
};
