#include "folvane/widgets/views.h"

#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/event_handler.h"
#include "folvane/widgets/field.h"

using qynui::UI_Button;

void QYStaticTextView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  GetNode().SetValue(resource.text);
  GetNode().SetStyle(resource.style);
  GetNode().SetWraps(resource.wraps);
}

void QYStaticTextView::DoPostCreate() {
  QYHostedWidgetView::DoPostCreate();
  const InterfaceFontInfo font = GetFont();
  qynui::TextStyle style = GetNode().GetStyle();
  style.size = font.size;
  style.bold = (font.flags & InterfaceFontInfo::kBold) != 0;
  GetNode().SetStyle(style);
}

InterfaceFontInfo QYStaticTextView::GetFont() const {
  const qynui::TextStyle& style = GetNode().GetStyle();
  return {.size = style.size, .flags = style.bold ? InterfaceFontInfo::kBold : std::int16_t{0}};
}

void QYIconView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  GetNode().SetIcon(std::string(resource.icon));
}

void QYIconView::SetRsrcID(RsrcID id) {
  QYHostedWidgetView::SetRsrcID(id);
  GetNode().SetIcon(std::string(qynui::IconTable::NameOf(id)));
}

QYButtonView::QYButtonView(IKvUnknown* boss, std::shared_ptr<UI_Button> node)
    : QYHostedWidgetView(boss, std::move(node)) {
  GetNode().NotifyWhenChanged([this] { Broadcast(this, kTrueStateMsg, IBooleanControlData::kIID); });
}

void QYButtonView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  GetNode().SetText(resource.text);
  GetNode().SetIcon(std::string(resource.icon));
  if (resource.text.IsEmpty()) GetNode().SetLook(UI_Button::Look::kFlat);
}

void QYButtonView::SetRsrcID(RsrcID id) {
  QYHostedWidgetView::SetRsrcID(id);
  GetNode().SetIcon(std::string(qynui::IconTable::NameOf(id)));
}

QYCheckBoxView::QYCheckBoxView(IKvUnknown* boss, bool isToggle)
    : QYButtonView(boss, std::make_shared<qynui::UI_Checkbox>(KvString(), isToggle)) {
  GetNode().NotifyWhenChanged(
      [this] { Query<ITriStateControlData>(this)->SetState(static_cast<qynui::UI_Checkbox&>(GetNode()).GetValue()); });
}

QYEditBoxView::QYEditBoxView(IKvUnknown* boss, std::shared_ptr<qynui::UI_TextEdit> node)
    : QYHostedWidgetView(boss, std::move(node)) {
  GetNode().NotifyWhenChanged([this] {
    const Ref field = Query<QYFieldView>(GetParent());
    field ? field->CommitText() : Broadcast(this, kTextChangedMsg, ITextControlData::kIID);
  });
}

void QYEditBoxView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  GetNode().SetPlaceholder(resource.text);
}

QYDropDownListView::QYDropDownListView(IKvUnknown* boss) : QYHostedWidgetView(boss) {
  GetNode().NotifyWhenChanged([this] { IsListOpen() ? CloseList() : OpenList(); });
}

QYDropDownListView::~QYDropDownListView() { QYDropDownListView::CloseList(); }

void QYDropDownListView::Configure(const WidgetResource& resource) {
  QYHostedWidgetView::Configure(resource);
  const Ref list = Query<IStringListControlData>(this);
  for (const KvString& item : resource.items) list->AddString(item);
}

void QYDropDownListView::WindowHidden() {
  CloseList();
  QYHostedWidgetView::WindowHidden();
}

void QYDropDownListView::RefreshCollapsedItem() {
  const int selected = Query<IDropDownListController>(this)->GetSelected();
  GetNode().SetValue(Query<IStringListControlData>(this)->GetString(selected),
                     selected < 0 ? nullptr : GetItemPicture(selected), selected);
}

qynui::UI_Node& QYDropDownListView::GetField() const {
  return Query<QYFieldView>(GetParent()) ? GetParent()->Get_UI_Node() : GetNode();
}

void QYDropDownListView::OpenList() {
  // What was being typed counts before the list is read.
  const Ref field = Query<QYFieldView>(GetParent());
  if (field) FindWidget(field, kFieldEditBoxWidgetID)->Get_UI_Node().UI_GainKeyboardFocus(qynui::FocusReason::kPointer);

  qynui::UI_Menu::Options options = GetMenuOptions();
  options.minimumWidth = std::max(options.minimumWidth, GetField().UI_GetBounds().Width());
  const int current = field ? field->FindCurrentItem() : Query<IDropDownListController>(this)->GetSelected();
  const Ref list = Query<IStringListControlData>(this);
  if (list->Length() == 0) return;

  std::vector<qynui::MenuItem> items(list->Length());
  for (int i = 0; i < list->Length(); ++i) {
    items[i] = {.text = list->GetString(i),
                .enabled = list->IsItemEnabled(i),
                .checked = i == current ? TriState::kOn : TriState::kOff,
                .fontStyle = GetNode().GetItemFontStyle(i),
                .picture = GetItemPicture(i)};
  }
  options.onFinished = [weak = WeakRef(this)](std::optional<int> chosen) {
    const Ref self = weak.Lock();
    if (!self) return;
    if (chosen) Query<IDropDownListController>(self)->Select(*chosen);
    self->PopUpClosed(chosen.has_value());
  };
  const auto menu = std::make_shared<qynui::UI_Menu>(std::move(items), std::move(options));
  menu->UI_SetNodeID(GetField().UI_GetNodeID() + "-list");
  menu_ = menu;
  menu->Popup(GetField().UI_GetGlobalRect(), current);
}

void QYDropDownListView::CloseList() {
  if (const auto menu = menu_.lock()) menu->Close();
}

bool QYDropDownListView::IsListOpen() const {
  const auto menu = menu_.lock();
  return menu && menu->IsOpen();
}

KvReal qy_utils::GetWidgetWidthForType(WidgetType type) {
  constexpr KvReal kDividerLine = 1;
  switch (type) {
    case WidgetType::kDivider: return kDividerLine;
  }
  return 0;
}

namespace {

constexpr ImplementationID kQYStaticTextViewImpl = NamedID("QYStaticTextView");
constexpr ImplementationID kQYIconViewImpl = NamedID("QYIconView");
constexpr ImplementationID kSeparatorViewImpl = NamedID("SeparatorView");
constexpr ImplementationID kQYButtonViewImpl = NamedID("QYButtonView");
constexpr ImplementationID kQYCheckBoxViewImpl = NamedID("QYCheckBoxView");
constexpr ImplementationID kToggleButtonViewImpl = NamedID("ToggleButtonView");
constexpr ImplementationID kQYEditBoxViewImpl = NamedID("QYEditBoxView");
constexpr ImplementationID kQYDropDownListViewImpl = NamedID("QYDropDownListView");
constexpr ImplementationID kInterfaceColorsImpl = NamedID("InterfaceColors");

using SeparatorView = QYHostedWidgetView<qynui::UI_Divider>;

struct ToggleButtonView final : QYCheckBoxView {
  explicit ToggleButtonView(IKvUnknown* boss) : QYCheckBoxView(boss, /*isToggle=*/true) {}
};

class InterfaceColors final : public CKvUnknown<IInterfaceColors> {
 public:
  using CKvUnknown::CKvUnknown;

  KvColor GetColor(InterfaceColor color) const override {
    switch (color) {
      case InterfaceColor::kHighlight: return theme::kHighlight;
      case InterfaceColor::kListBackground: return theme::kField;
      case InterfaceColor::kBorder: return theme::kBorder;
    }
    return theme::kPanel;
  }
};

HOST_PERSISTENT_IMPLEMENTATION(QYStaticTextView);
HOST_PERSISTENT_IMPLEMENTATION(QYIconView);
HOST_PERSISTENT_IMPLEMENTATION(SeparatorView);
HOST_PERSISTENT_IMPLEMENTATION(QYButtonView);
HOST_PERSISTENT_IMPLEMENTATION(QYCheckBoxView);
HOST_PERSISTENT_IMPLEMENTATION(ToggleButtonView);
HOST_PERSISTENT_IMPLEMENTATION(QYEditBoxView);
HOST_PERSISTENT_IMPLEMENTATION(QYDropDownListView);
HOST_IMPLEMENTATION(InterfaceColors);

constexpr BossEntry kText{ITextControlData::kIID, kCTextControlDataImpl};

constexpr BossEntry View(ImplementationID id) { return {IControlView::kIID, id}; }

const BossTable kBosses{
    {.addTo = kSessionBoss, .with = {{IInterfaceColors::kIID, kInterfaceColorsImpl}}},
    {.id = kBaseWidgetBoss,
     .with = {View(kQYControlViewImpl),
              {ISubject::kIID, kCSubjectImpl},
              {IEventHandler::kIID, kQYControlEventHandlerImpl}}},
    {.id = kPanelWidgetBoss, .parent = kBaseWidgetBoss, .with = {{IPanelControlData::kIID, kCPanelControlDataImpl}}},
    {.id = kStaticTextWidgetBoss, .parent = kBaseWidgetBoss, .with = {View(kQYStaticTextViewImpl), kText}},
    {.id = kIconWidgetBoss, .parent = kBaseWidgetBoss, .with = {View(kQYIconViewImpl)}},
    {.id = kSeparatorWidgetBoss, .parent = kBaseWidgetBoss, .with = {View(kSeparatorViewImpl)}},
    {.id = kButtonWidgetBoss, .parent = kBaseWidgetBoss, .with = {View(kQYButtonViewImpl), kText}},
    {.id = kCheckBoxWidgetBoss,
     .parent = kButtonWidgetBoss,
     .with = {View(kQYCheckBoxViewImpl),
              {ITriStateControlData::kIID, kCTriStateControlDataImpl},
              {IBooleanControlData::kIID, kCBooleanControlDataImpl}}},
    {.id = kToggleButtonWidgetBoss, .parent = kCheckBoxWidgetBoss, .with = {View(kToggleButtonViewImpl)}},
    {.id = kEditBoxWidgetBoss, .parent = kBaseWidgetBoss, .with = {View(kQYEditBoxViewImpl), kText}},
    {.id = kDropDownWidgetBoss,
     .parent = kBaseWidgetBoss,
     .with = {View(kQYDropDownListViewImpl),
              {IStringListControlData::kIID, kCStringListControlDataImpl},
              {IDropDownListController::kIID, kCDropDownListControllerImpl}}},
};

}  // namespace
