#pragma once

#include "folvane/object/session.h"
#include "folvane/ui/window.h"
#include "folvane/widgets/control_view.h"

// The views of the host's simple widgets, to derive from.

/// The interface font at a size. `flags` are the host's style bits, 0 for the plain face.
struct InterfaceFontInfo {
  static constexpr std::int16_t kBold = 1;

  KvReal size = theme::kFontSize;
  std::int16_t flags = 0;
};

class QYStaticTextView : public QYHostedWidgetView<qynui::UI_StaticText> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;
  void Configure(const WidgetResource& resource) override;

  /// Draws the text in the font that `GetFont` answers.
  void DoPostCreate() override;

  /// By default the resource's.
  virtual InterfaceFontInfo GetFont() const;
};

class QYIconView : public QYHostedWidgetView<qynui::UI_Image> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;
  void Configure(const WidgetResource& resource) override;
  void SetRsrcID(RsrcID id) override;
};

class QYButtonView : public QYHostedWidgetView<qynui::UI_Button> {
 public:
  explicit QYButtonView(IKvUnknown* boss,
                        std::shared_ptr<qynui::UI_Button> node = std::make_shared<qynui::UI_Button>());
  void Configure(const WidgetResource& resource) override;
  void SetRsrcID(RsrcID id) override;
};

class QYCheckBoxView : public QYButtonView {
 public:
  explicit QYCheckBoxView(IKvUnknown* boss, bool isToggle = false);
};

class QYEditBoxView : public QYHostedWidgetView<qynui::UI_TextEdit> {
 public:
  explicit QYEditBoxView(IKvUnknown* boss,
                         std::shared_ptr<qynui::UI_TextEdit> node = std::make_shared<qynui::UI_TextEdit>());

  /// The resource's text is the placeholder.
  void Configure(const WidgetResource& resource) override;
};

/// Shows the chosen item of its boss's list. Scripts address the open list as `name`-list.
class QYDropDownListView : public QYHostedWidgetView<qynui::UI_PopupListBox> {
 public:
  explicit QYDropDownListView(IKvUnknown* boss);
  ~QYDropDownListView() override;

  void Configure(const WidgetResource& resource) override;
  void WindowHidden() override;

  /// Shows the selection anew.
  void RefreshCollapsedItem();

  virtual void OpenList();
  virtual void CloseList();
  virtual bool IsListOpen() const;

 protected:
  /// For owner-drawn lists.
  virtual qynui::UI_Menu::Options GetMenuOptions() { return {}; }

  /// A small picture before an item's text.
  virtual qynui::UI_PopupListBox::Picture GetItemPicture(int /*index*/) const { return nullptr; }

  /// After the list has closed, and after the chosen item, if any, has been selected.
  virtual void PopUpClosed(bool /*chosen*/) {}

  /// What the list opens under and is named after: the combo box that this drop-down is part of, or itself.
  qynui::UI_Node& GetField() const;

 private:
  std::weak_ptr<qynui::UI_Menu> menu_;
};

enum class InterfaceColor { kHighlight = 0, kListBackground = 25, kBorder = 75 };

/// The theme's colours by number. On the session.
class IInterfaceColors : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x2203};

  virtual KvColor GetColor(InterfaceColor color) const = 0;
};

/// Which interface colours a widget fills its background with, plain and highlighted. On every row of a tree, where it
/// starts as the list's background and the highlight.
class IColorSettings : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x66E};

  virtual InterfaceColor GetBackgroundColor() const = 0;
  virtual InterfaceColor GetHighlightColor() const = 0;
  virtual void SetColors(InterfaceColor background, InterfaceColor highlight) = 0;
};

namespace qy_utils {

/// The kinds of widget whose least size the host sets.
enum class WidgetType : std::int32_t { kDivider = 3 };

/// The least width, and the least height, of a widget of that type.
KvReal GetWidgetWidthForType(WidgetType type);

}  // namespace qy_utils
