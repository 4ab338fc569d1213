/*
 * Lays out sets of controls in a strip and pages through them when they do not all fit. Register
 * providers name the sets to create when the strip is made; suite providers are asked at each
 * layout which of them to show and where. Arrange does the layout, after a change of size,
 * selection or arrangement and after a click on an arrow. The arrangement is a persistent
 * preference, set by a command whose broadcast updates both the mode buttons and the strip.
 */
#include "folvane/textpanel/control_strip.h"

#include <functional>
#include <map>
#include <span>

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
// Between neighbouring sets, and between an arrow and the set beside it.
constexpr KvReal kGap = 16;
constexpr KvReal kArrowWidth = 20;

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

const StringTable kStrings{{"Paragraph", "", "段落"},
                           {"More controls", "", "その他のコントロール"},
                           {"Previous controls", "", "前のコントロール"}};

std::int32_t Arrangement() { return QuerySessionPreferences<IControlStripPrefs>()->GetArrangement(); }

ITextSelection::Kind SelectionKind() { return QuerySelection<ITextSelection>()->GetKind(); }

class ControlStripPrefs final : public CKvUnknown<IControlStripPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  std::int32_t GetArrangement() const override { return arrangement_; }

  // Called on the concrete class by SetArrangementCmd, which also sends the broadcast; a direct
  // call would leave the buttons and the strip as they were.
  void SetArrangement(std::int32_t arrangement) {
    PreDirty(*this);
    arrangement_ = arrangement;
  }

  // One call serves reading and writing, so its type is the stored format.
  void ReadWrite(IKvStream& stream) { stream.XferInt32(arrangement_); }

 private:
  std::int32_t arrangement_ = kCharacterFirst;
};
HOST_PERSISTENT_IMPLEMENTATION(ControlStripPrefs);

// Takes the new value from the IIntData on its own boss, which must be filled before the command
// is processed.
class SetArrangementCmd final : public Command {
 public:
  using Command::Command;

 private:
  void Do() override { QuerySessionPreferences<ControlStripPrefs>()->SetArrangement(GetData<IIntData>(this)); }
  void DoNotify() override { Broadcast(GetSessionPreferences(), kArrangementChangedMsg, IControlStripPrefs::kIID); }
};
HOST_IMPLEMENTATION(SetArrangementCmd);

// Ties a button to one arrangement. The buttons do not know each other: a click changes the
// preference, both hear of it, and each is selected only if the preference equals its own value.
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
    // Also runs when the button was turned off, so a click on the active one selects it again.
    ShowArrangement();
  }

 private:
  // Without Notify::kNo, selecting the button would report back to Update and process the command
  // again.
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

  // No tool is stored: the answer follows the selection, and with nothing selected it is the text
  // tool.
  ToolType GetActiveToolType() const override {
    return SelectionKind() == ITextSelection::Kind::kFrame ? ToolType::kPointer : ToolType::kText;
  }
};
HOST_IMPLEMENTATION(ToolUtils);

// The arrangement acts through the sort position alone. A set at 5000 would stand before this one
// with kCharacterFirst, where it has 21000, and after it otherwise, where it has 1000.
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
    // The arrangement given here does not matter for the layout, which takes its positions from
    // the suites.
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
  // Sorting first means that, of several items with the same ID, the one with the lowest position
  // stays. The sort is stable, so equal positions keep the order in which the providers gave them.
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
  explicit ControlStripView(IKvUnknown* boss)
      : QYControlView(boss, std::make_shared<Node>()),
        back_(AddArrow("strip-back", "chevron-left", "Previous controls"_key, [this] { TurnBack(); })),
        more_(AddArrow("strip-more", "chevron-right", "More controls"_key, [this] { TurnOn(); })) {}

  void DoPostCreate() override {
    std::vector<KvIID> setIDs;
    std::vector<ControlStripItem> items;
    for (const auto& provider : QueryProviders<IControlStripRegister>(IControlStripRegister::kService))
      provider->RegisterWidgetSets(setIDs, items);

    for (const ControlStripItem& item : InOrder(std::move(items))) {
      // Each set is made once and kept, hidden or shown, from then on. All are added before the
      // base class's DoPostCreate runs.
      const Ref set = CreateWidgetNoInit(item.widgetSetID);
      set->Get_UI_Node().UI_SetToolTip(item.label);
      Query<IPanelControlData>(this)->AddWidget(set);
      sets_.emplace(item.widgetSetID, set.Get());
    }
    QYControlView::DoPostCreate();
  }

  /// Shows the sets that the suites name, from the first of the shown page on, as many as there is room for. When
  /// they do not all fit, arrows at the ends turn to the others.
  void Arrange() {
    const std::vector<Placed> sets = NamedSets();
    const KvReal width = GetFrame().Width();
    // Once everything fits without arrows, as after widening the strip, the paging starts over.
    if (sets.empty() || FittingFrom(sets, 0, kMargin.x, width - kMargin.x) == sets.size()) first_ = 0;
    // The suites may now name fewer sets than when `first_` was stored.
    first_ = std::min(first_, sets.empty() ? 0 : sets.size() - 1);

    const KvReal left = kMargin.x + (first_ > 0 ? kArrowWidth + kGap : 0);
    std::size_t end = FittingFrom(sets, first_, left, width - kMargin.x);
    // Room for the right arrow is given up only when something is left over. In a strip 400 wide,
    // two sets of 180 end at exactly 388, the right edge, and both fit; with the arrow the edge
    // would be 352 and the second would be turned away for nothing.
    if (end < sets.size()) end = FittingFrom(sets, first_, left, width - kMargin.x - kArrowWidth - kGap);
    // A set that is wider than the strip is shown all the same, in part.
    end = std::max(end, std::min(first_ + 1, sets.size()));

    // Hides all the created sets, as those shown before may no longer be named or may be on
    // another page.
    for (const auto& entry : sets_) entry.second->Hide();
    KvReal x = left;
    for (std::size_t i = first_; i < end; ++i) {
      IControlView& set = *sets[i].set;
      set.SetFrame(set.GetFrame().MovedTo({x, kMargin.y}));
      set.Show();
      x += sets[i].width + kGap;
    }
    shownEnd_ = end;

    const KvReal height = GetFrame().Height() - 2 * kMargin.y;
    back_.UI_SetLocalRectF(KvRect::At(kMargin.x, kMargin.y, kArrowWidth, height));
    more_.UI_SetLocalRectF(KvRect::At(width - kMargin.x - kArrowWidth, kMargin.y, kArrowWidth, height));
    back_.UI_Show(first_ > 0);
    more_.UI_Show(end < sets.size());
  }

 private:
  struct Node final : qynui::UI_Node {
    void UI_SizeChanged(const KvRect&) override {
      // The query can come back empty, and then there is nothing to lay out.
      if (const Ref strip = Query<ControlStripView>(GetWidgetFromUI_Node(*this))) strip->Arrange();
    }
  };

  struct Placed {
    IControlView* set;
    KvReal width;
  };

  /// In order, each once.
  std::vector<Placed> NamedSets() const {
    std::vector<ControlStripItem> items;
    for (const auto& suite : QueryProviders<IControlStripWidgetSuite>(IControlStripRegister::kService))
      suite->AppendWidgetSets(items);
    std::vector<Placed> sets;
    for (const ControlStripItem& item : InOrder(std::move(items))) {
      // A set that a suite names but no provider registered has no widget and is passed over. The
      // item's width can reserve more room than the widget takes, but not less.
      if (const auto found = sets_.find(item.widgetSetID); found != sets_.end())
        sets.push_back({found->second, std::max(item.width, found->second->GetFrame().Width())});
    }
    return sets;
  }

  /// Where the sets from `first` on that fit between `left` and `right` end.
  static std::size_t FittingFrom(std::span<const Placed> sets, std::size_t first, KvReal left, KvReal right) {
    std::size_t end = first;
    // `left` is a copy that moves along as the next set's edge. The gap after the last set is not
    // counted: from 12, two sets of 100 need a right edge of 228, not 244. The result equals
    // `first` when not even that set fits.
    for (; end < sets.size() && left + sets[end].width <= right; ++end) left += sets[end].width + kGap;
    return end;
  }

  qynui::UI_Button& AddArrow(const char* name, const char* icon, const KvString& tip, std::function<void()> turn) {
    auto& arrow = Get_UI_Node().UI_Add<qynui::UI_Button>({}, KvString(), qynui::UI_Button::Look::kFlat);
    arrow.SetIcon(icon);
    arrow.UI_SetNodeID(name);
    arrow.UI_SetToolTip(tip);
    arrow.UI_Show(false);
    arrow.NotifyWhenChanged(std::move(turn));
    return arrow;
  }

  void TurnOn() {
    // The next page begins where the last layout ended; Arrange limits the index if sets have gone
    // since.
    first_ = shownEnd_;
    Arrange();
  }

  /// To the sets before the first shown, as many as fit beside both arrows.
  void TurnBack() {
    const std::vector<Placed> sets = NamedSets();
    const KvReal left = kMargin.x + kArrowWidth + kGap;
    const KvReal right = GetFrame().Width() - kMargin.x - kArrowWidth - kGap;
    std::size_t first = std::min(first_, sets.size());
    while (first > 0 && FittingFrom(sets, first - 1, left, right) >= first_) --first;
    // If the set before is too wide even alone, the search does not move; going back by one keeps
    // the arrow from doing nothing.
    first_ = first == first_ && first_ > 0 ? first_ - 1 : first;
    Arrange();
  }

  // Holds every created set by its ID, including those the suites do not name at present.
  std::map<RsrcID, IControlView*> sets_;  ///< Its children.
  qynui::UI_Button& back_;                ///< Owned by the node, as is `more_`.
  qynui::UI_Button& more_;
  std::size_t first_ = 0;     ///< Of the named sets, the first that is shown.
  std::size_t shownEnd_ = 0;  ///< And the one after the last.
};
HOST_PERSISTENT_IMPLEMENTATION(ControlStripView);

class ControlStripObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    Observe(GetSessionPreferences(), IControlStripPrefs::kIID);
    // The first layout, as no message may have come yet.
    Query<ControlStripView>(this)->Arrange();
  }

  void Update(const Notification& notification) override {
    // Other messages on these interfaces do not affect which sets are named, so they cause no
    // layout.
    if (notification.change == kSelectionChangedMsg || notification.change == kArrangementChangedMsg)
      Query<ControlStripView>(this)->Arrange();
  }
};
HOST_IMPLEMENTATION(ControlStripObserver);

}  // namespace
