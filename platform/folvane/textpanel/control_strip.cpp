#include "folvane/textpanel/control_strip.h"

#include <map>

#include "folvane/object/data.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/resource.h"

namespace {

constexpr KvPoint kMargin{12, 8};
constexpr KvReal kGap = 16;

constexpr ClassID kSetArrangementCmdBoss = NamedID("SetArrangementCmdBoss");
constexpr ClassID kParagraphSetsBoss = NamedID("ParagraphSetsBoss");
constexpr ClassID kArrangementChangedMsg = NamedID("ArrangementChanged");
constexpr ImplementationID kControlStripPrefsImpl = NamedID("ControlStripPrefs");
constexpr ImplementationID kSetArrangementCmdImpl = NamedID("SetArrangementCmd");
constexpr ImplementationID kControlStripUtilsImpl = NamedID("ControlStripUtils");
constexpr ImplementationID kToolUtilsImpl = NamedID("ToolUtils");
constexpr ImplementationID kControlStripViewImpl = NamedID("ControlStripView");
constexpr ImplementationID kControlStripObserverImpl = NamedID("ControlStripObserver");
constexpr ImplementationID kParagraphRegisterImpl = NamedID("ParagraphRegister");
constexpr ImplementationID kParagraphSuiteImpl = NamedID("ParagraphSuite");

const BossTable kBosses{
    {.addTo = kSessionPreferencesBoss, .with = {{IControlStripPrefs::kIID, kControlStripPrefsImpl}}},
    {.addTo = kUtilsBoss,
     .with = {{IControlStripUtils::kIID, kControlStripUtilsImpl}, {IToolUtils::kIID, kToolUtilsImpl}}},
    {.id = kSetArrangementCmdBoss, .with = {{ICommand::kIID, kSetArrangementCmdImpl}, {IIntData::kIID, kIntDataImpl}}},
    {.id = kControlStripBoss,
     .parent = kPanelWidgetBoss,
     .with = {{IControlView::kIID, kControlStripViewImpl}, {IObserver::kIID, kControlStripObserverImpl}}},
    {.id = kParagraphSetsBoss,
     .serves = IControlStripRegister::kService,
     .with = {{IControlStripRegister::kIID, kParagraphRegisterImpl},
              {IControlStripWidgetSuite::kIID, kParagraphSuiteImpl}}},
};

const StringTable kStrings{{"Paragraph", "", "段落"}};

std::int32_t Arrangement() { return QuerySessionPreferences<IControlStripPrefs>()->GetArrangement(); }

ITextSelection::Kind SelectionKind() { return QuerySelection<ITextSelection>()->GetKind(); }

class ControlStripPrefs final : public CKvUnknown<IControlStripPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  std::int32_t GetArrangement() const override { return arrangement_; }

  void SetArrangement(std::int32_t arrangement) {
    PreDirty(*this);
    arrangement_ = arrangement;
  }

  void ReadWrite(IKvStream& stream) { stream.XferInt32(arrangement_); }

 private:
  std::int32_t arrangement_ = kCharacterFirst;
};
HOST_PERSISTENT_IMPLEMENTATION(ControlStripPrefs);

class SetArrangementCmd final : public Command {
 public:
  using Command::Command;

 private:
  void Do() override { QuerySessionPreferences<ControlStripPrefs>()->SetArrangement(GetData<IIntData>(this)); }
  void DoNotify() override { Broadcast(GetSessionPreferences(), kArrangementChangedMsg, IControlStripPrefs::kIID); }
};
HOST_IMPLEMENTATION(SetArrangementCmd);

template <std::int32_t arrangement>
class ModeObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(this, ITriStateControlData::kIID);
    Observe(GetSessionPreferences(), IControlStripPrefs::kIID);
    ShowArrangement();
  }

  void Update(const Notification& notification) override {
    if (notification.change == kTrueStateMsg)
      CmdUtils::Process<IIntData>(kSetArrangementCmdBoss, [](IIntData& data) { data.Set(arrangement); });
    ShowArrangement();
  }

 private:
  void ShowArrangement() { Query<ITriStateControlData>(this)->Select(Arrangement() == arrangement, Notify::kNo); }
};
using CharacterModeObserver = ModeObserver<IControlStripPrefs::kCharacterFirst>;
using ParagraphModeObserver = ModeObserver<IControlStripPrefs::kParagraphFirst>;
HOST_IMPLEMENTATION(CharacterModeObserver);
HOST_IMPLEMENTATION(ParagraphModeObserver);

class ControlStripUtils final : public CKvUnknown<IControlStripUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  Context GetContext() const override {
    return SelectionKind() == ITextSelection::Kind::kNothing ? Context::kDefaults : Context::kSelection;
  }
};
HOST_IMPLEMENTATION(ControlStripUtils);

class ToolUtils final : public CKvUnknown<IToolUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  ToolType GetActiveToolType() const override {
    return SelectionKind() == ITextSelection::Kind::kFrame ? ToolType::kPointer : ToolType::kText;
  }
};
HOST_IMPLEMENTATION(ToolUtils);

ControlStripItem ParagraphSet(std::int32_t arrangement) {
  constexpr KvReal kBeforeSeparator = 1000;
  constexpr KvReal kAfterSeparator = 21000;
  return {.widgetSetID = kParagraphSetView,
          .pluginID = kControlStripPluginID,
          .position = arrangement == IControlStripPrefs::kCharacterFirst ? kAfterSeparator : kBeforeSeparator,
          .name = "Paragraph"_key,
          .label = "Paragraph"_key};
}

class ParagraphRegister final : public CKvUnknown<IControlStripRegister> {
 public:
  using CKvUnknown::CKvUnknown;

  void RegisterWidgetSets(std::vector<KvIID>&, std::vector<ControlStripItem>& items) const override {
    items.push_back(ParagraphSet(IControlStripPrefs::kCharacterFirst));
  }
};
HOST_IMPLEMENTATION(ParagraphRegister);

class ParagraphSuite final : public CKvUnknown<IControlStripWidgetSuite> {
 public:
  using CKvUnknown::CKvUnknown;

  void AppendWidgetSets(std::vector<ControlStripItem>& items) const override {
    items.push_back(ParagraphSet(Arrangement()));
  }
};
HOST_IMPLEMENTATION(ParagraphSuite);

/// By position, each set once.
std::vector<ControlStripItem> InOrder(std::vector<ControlStripItem> items) {
  std::ranges::stable_sort(items, {}, &ControlStripItem::position);
  std::vector<ControlStripItem> distinct;
  for (ControlStripItem& item : items) {
    if (std::ranges::count(distinct, item.widgetSetID, &ControlStripItem::widgetSetID) == 0)
      distinct.push_back(std::move(item));
  }
  return distinct;
}

class ControlStripView final : public QYControlView {
 public:
  explicit ControlStripView(IKvUnknown* boss) : QYControlView(boss, std::make_shared<Node>()) {}

  void DoPostCreate() override {
    std::vector<KvIID> setIDs;
    std::vector<ControlStripItem> items;
    for (const auto& provider : QueryProviders<IControlStripRegister>(IControlStripRegister::kService))
      provider->RegisterWidgetSets(setIDs, items);

    for (const ControlStripItem& item : InOrder(std::move(items))) {
      const Ref set = CreateWidgetNoInit(item.widgetSetID);
      set->Get_UI_Node().UI_SetToolTip(item.label);
      Query<IPanelControlData>(this)->AddWidget(set);
      sets_.emplace(item.widgetSetID, set.Get());
    }
    QYControlView::DoPostCreate();
  }

  /// Shows the sets that the suites name, as many as there is room for.
  void Arrange() {
    std::vector<ControlStripItem> items;
    for (const auto& suite : QueryProviders<IControlStripWidgetSuite>(IControlStripRegister::kService))
      suite->AppendWidgetSets(items);

    auto unplaced = sets_;
    KvReal left = kMargin.x;
    for (const ControlStripItem& item : InOrder(std::move(items))) {
      const auto found = unplaced.find(item.widgetSetID);
      if (found == unplaced.end()) continue;
      IControlView& set = *found->second;
      if (left + std::max(item.width, set.GetFrame().Width()) > GetFrame().Width() - kMargin.x) break;
      set.SetFrame(set.GetFrame().MovedTo({left, kMargin.y}));
      set.Show();
      left = set.GetFrame().right + kGap;
      unplaced.erase(found);
    }
    for (const auto& entry : unplaced) entry.second->Hide();
  }

 private:
  struct Node final : qynui::UI_Node {
    void UI_SizeChanged(const KvRect&) override {
      if (const Ref strip = Query<ControlStripView>(GetWidgetFromUI_Node(*this))) strip->Arrange();
    }
  };

  std::map<RsrcID, IControlView*> sets_;  ///< Its children.
};
HOST_PERSISTENT_IMPLEMENTATION(ControlStripView);

class ControlStripObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    Observe(GetSessionPreferences(), IControlStripPrefs::kIID);
    Query<ControlStripView>(this)->Arrange();
  }

  void Update(const Notification& notification) override {
    if (notification.change == kSelectionChangedMsg || notification.change == kArrangementChangedMsg)
      Query<ControlStripView>(this)->Arrange();
  }
};
HOST_IMPLEMENTATION(ControlStripObserver);

}  // namespace
