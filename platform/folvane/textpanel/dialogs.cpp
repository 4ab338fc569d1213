/*
 * Builds the tabbed text dialogs, opens them and carries out what two of them apply. OpenDialog
 * makes a view from its resource, and while it is created TextDialogView gathers the
 * DialogPageView children, gives each a tab and shows one page at a time. The list dialogs edit an
 * attribute list of their own, which their controller fills from the session at the start and
 * writes back on apply before using it. OpenDialog wraps everything in one command sequence, so
 * that a dialog that does not open can be rolled back, including the attributes waiting at the
 * caret.
 */
#include "folvane/textpanel/dialogs.h"

#include "folvane/object/implementations.h"
#include "folvane/text/selection.h"
#include "folvane/textpanel/font_observers.h"
#include "folvane/textpanel/text_target.h"
#include "folvane/widgets/action.h"
#include "folvane/widgets/control_data.h"
#include "folvane/widgets/window.h"

namespace {

// The left column that holds the tabs; AddPage puts the left edge of each page at this x.
constexpr KvReal kPageListWidth = 160;
constexpr KvReal kTabHeight = 28;
constexpr KvReal kMargin = 8;

constexpr ImplementationID kDialogPageViewImpl = NamedID("DialogPageView");
constexpr ImplementationID kTextDialogViewImpl = NamedID("TextDialogView");
constexpr ImplementationID kOpenDialogActionsImpl = NamedID("OpenDialogActions");
constexpr ImplementationID kCharacterStyleControllerImpl = NamedID("CharacterStyleController");
constexpr ImplementationID kFindFormatControllerImpl = NamedID("FindFormatController");
constexpr ImplementationID kMojikumiControllerImpl = NamedID("MojikumiController");
constexpr ImplementationID kMojikumiPrefsImpl = NamedID("MojikumiPrefs");
constexpr ClassID kListDialogBoss = NamedID("ListDialogBoss");
// The session boss holds two lists of the same implementation, so each needs an ID of its own to
// be found by.
constexpr KvIID kCharacterStyleIID = NamedID("CharacterStyle");
constexpr KvIID kFindFormatIID = NamedID("FindFormat");

// The parent chain decides what a dialog edits. A child of kTextDialogBoss inherits the target
// server for the selection, while kListDialogBoss replaces it with one for an attribute list and
// adds that list, so the same widgets then leave the story alone until the controller applies.
const BossTable kBosses{
    {.addTo = kSessionBoss,
     .with = {{kCharacterStyleIID, kAttributeListDataImpl}, {kFindFormatIID, kAttributeListDataImpl}}},
    {.addTo = kSessionPreferencesBoss, .with = {{IMojikumiPrefs::kIID, kMojikumiPrefsImpl}}},
    {.id = kOpenDialogActionsBoss, .with = {{IActionComponent::kIID, kOpenDialogActionsImpl}}},
    {.id = kDialogPageBoss, .parent = kPanelWidgetBoss, .with = {{IControlView::kIID, kDialogPageViewImpl}}},
    {.id = kTextDialogBoss,
     .parent = kDialogBoss,
     .with = {{IControlView::kIID, kTextDialogViewImpl}, {kTargetServerIID, kSelectionTargetServerImpl}}},
    {.id = kMojikumiDialogBoss,
     .parent = kTextDialogBoss,
     .with = {{CDialogController::kIID, kMojikumiControllerImpl}}},
    {.id = kListDialogBoss,
     .parent = kTextDialogBoss,
     .with = {{kTargetServerIID, kAttributeListTargetServerImpl}, {IAttributeListData::kIID, kAttributeListDataImpl}}},
    {.id = kCharacterStyleDialogBoss,
     .parent = kListDialogBoss,
     .with = {{CDialogController::kIID, kCharacterStyleControllerImpl}}},
    {.id = kFindFormatDialogBoss,
     .parent = kListDialogBoss,
     .with = {{CDialogController::kIID, kFindFormatControllerImpl}}},
};

const StringTable kStrings{{"No text has this format.", "", "この形式のテキストはありません。"}};

class DialogPageView : public QYControlView {
 public:
  using QYControlView::QYControlView;

  // A resource without panel data keeps its own text as title. Otherwise the title widget is
  // created only to read its string, the content view becomes a child, and this view takes the
  // content's size, which AddPage later relies on for the layout.
  void Configure(const WidgetResource& resource) override {
    QYControlView::Configure(resource);
    title_ = resource.text;
    const Ref data = Query<ITextPanelData>(this);
    if (!data) return;

    title_ = Query<ITextControlData>(CreateWidget(data->GetTitleRsrcID()))->GetString();
    const Ref content = CreateWidgetNoInit(data->GetViewRsrcID());
    Query<IPanelControlData>(this)->AddWidget(content);
    Resize(content->GetFrame().Size());
  }

  const KvString& GetTitle() const { return title_; }

 private:
  KvString title_;
};
HOST_PERSISTENT_IMPLEMENTATION(DialogPageView);

/// Looks chosen while its page is shown.
class PageTab final : public qynui::UI_Button {
 public:
  // The body reads page_, not page, because the parameter has been moved from by then.
  PageTab(KvString title, qynui::NodePtr page) : UI_Button(std::move(title), Look::kFlat), page_(std::move(page)) {
    UI_SetNodeID(page_->UI_GetNodeID() + "-tab");
  }

  // Whether the tab is chosen is asked of the page at every draw and stored nowhere here, so a
  // change of page has to be followed by a redraw. Chosen wins over hovered when both hold.
  void UI_Draw(qynui::Painter& painter) override {
    const bool chosen = page_->UI_IsShown();
    if (chosen || UI_IsHovered())
      painter.FillRect(UI_GetBounds(), chosen ? theme::kHighlight : theme::kHovered, theme::kCornerRadius);
    if (ShowsFocus()) painter.StrokeRect(UI_GetBounds(), theme::kAccent, theme::kCornerRadius);
    painter.DrawText(GetText(), UI_GetBounds().Inset(kMargin, 0),
                     {.color = Ink(chosen ? theme::kAccentPressed : theme::kText)});
  }

 private:
  const qynui::NodePtr page_;
};

class TextDialogView final : public DialogPageView {
 public:
  using DialogPageView::DialogPageView;

  // Children that are not pages are passed over, and a dialog without pages stops before the
  // divider and stays plain. The divider comes after the loop because AddPage can still make the
  // dialog taller.
  void DoPostCreate() override {
    DialogPageView::DoPostCreate();
    Query<IDialog>(this)->SetTitle(GetTitle());
    for (const auto& child : Query<IPanelControlData>(this)->GetWidgets()) {
      if (const Ref page = Query<DialogPageView>(child)) AddPage(*page);
    }
    if (pages_.empty()) return;
    Get_UI_Node().UI_Add<qynui::UI_Divider>(
        KvRect{kPageListWidth - 1, 2 * kMargin, kPageListWidth, GetFrame().Height() - 2 * kMargin});
    ShowNthPage(0);
  }

  // Shows one page and hides the others; an index past the end hides them all. The redraw is
  // needed for the tabs, which take their look from the pages.
  void ShowNthPage(std::size_t index) {
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->Show(i == index);
    Invalidate();
  }

  // An ID that belongs to no page leaves the current page showing.
  void ShowPage(WidgetID id) {
    const auto found = std::ranges::find(pages_, id, &IControlView::GetWidgetID);
    if (found != pages_.end()) ShowNthPage(found - pages_.begin());
  }

 private:
  // Puts the page beside the tab column and its tab below the earlier ones. The third page has
  // index 2, so its tab runs from y = 16 + 2 * 28 = 72 to 100, and the dialog becomes at least 116
  // high. The size only grows, so the largest page decides it.
  void AddPage(DialogPageView& page) {
    const std::size_t index = pages_.size();
    pages_.push_back(&page);
    page.SetFrame(page.GetFrame().MovedTo({kPageListWidth, 0}));

    const KvRect place =
        KvRect::At(kMargin, 2 * kMargin + index * kTabHeight, kPageListWidth - 2 * kMargin, kTabHeight);
    auto& tab = Get_UI_Node().UI_Add<PageTab>(place, page.GetTitle(), page.Get_UI_Node().shared_from_this());
    // The tab lives inside this dialog, so a strong reference here would make the dialog keep
    // itself alive.
    tab.NotifyWhenChanged([weak = WeakRef(this), index] {
      if (const Ref self = weak.Lock()) self->ShowNthPage(index);
    });
    Resize({std::max(GetFrame().Width(), page.GetFrame().right),
            std::max({GetFrame().Height(), page.GetFrame().bottom, place.bottom + 2 * kMargin})});
  }

  std::vector<IControlView*> pages_;  ///< Among its children.
};
HOST_PERSISTENT_IMPLEMENTATION(TextDialogView);

class OpenDialogActions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;

  void UpdateActionStates(std::span<ActionState> states, IKvUnknown*) override {
    for (ActionState& state : states) state.enabled = QuerySelection<ITextAttributeSuite>()->CanApplyAttributes();
  }

  // The action's number doubles as the resource ID of the view, so an action and its dialog must
  // share one number. An action whose view cannot be opened does nothing.
  void DoAction(ActionID action, IKvUnknown*) override { OpenDialog(RsrcID{ToNumber(action)}); }
};
HOST_IMPLEMENTATION(OpenDialogActions);

/// The dialog edits a copy of the list that the session keeps under `kept`.
template <KvIID kept, void (*use)(const AttributeBossList&)>
class ListDialogController final : public CDialogController {
 public:
  using CDialogController::CDialogController;

  // Replaces the dialog's own list with the kept one, then tells the observers of that list to
  // show the new values.
  void InitializeDialogFields() override {
    SetData<IAttributeListData>(this, GetData<IAttributeListData>(GetExecutionContextSession(), kept));
    Broadcast(this, kTargetToWidgetMsg, IAttributeListData::kIID);
  }

  // The list is stored even when it is empty, so that clearing the dialog is remembered too. An
  // empty list is not used, though: FindAll would take it as matching every run.
  void ApplyDialogFields() override {
    const AttributeBossList attributes = GetData<IAttributeListData>(this);
    SetData<IAttributeListData>(GetExecutionContextSession(), attributes, kept);
    if (!attributes.IsEmpty()) use(attributes);
  }
};

/// Each longest stretch of the story that has all of `format`.
std::vector<RangeData> FindAll(const ITextModel& story, const AttributeBossList& format) {
  std::vector<RangeData> found;
  for (const AttributeRun& run : story.GetRuns(story.WholeRange())) {
    const auto has = [&](const Attribute& wanted) { return *run.Find(wanted.GetClass()) == wanted; };
    if (!std::ranges::all_of(format, has)) continue;
    // A run that starts where the last match ended extends it. With matching runs 0–5, 5–9 and
    // 12–14 the result is 0–9 and 12–14.
    if (found.empty() || found.back().end != run.range.start) found.push_back(run.range);
    found.back().end = run.range.end;
  }
  return found;
}

void SelectNext(const AttributeBossList& format) {
  const Ref selection = QuerySelection<ITextSelection>();
  const auto found = FindAll(*selection->QueryStory(), format);
  if (found.empty()) return CAlert::ErrorAlert("No text has this format."_key);
  // Takes the first match that ends after the selection does, and wraps to the first one if there
  // is none. With matches 0–9 and 12–14, a caret at 3 selects 0–9, the next call 12–14, and the
  // one after that 0–9 again. The search needs the matches in story order.
  const auto next = std::ranges::upper_bound(found, selection->GetRange().end, {}, &RangeData::end);
  selection->SelectText(next == found.end() ? found.front() : *next);
}

using CharacterStyleController = ListDialogController<kCharacterStyleIID, ApplyCharacterStyle>;
using FindFormatController = ListDialogController<kFindFormatIID, SelectNext>;
HOST_IMPLEMENTATION(CharacterStyleController);
HOST_IMPLEMENTATION(FindFormatController);

class MojikumiPrefs final : public CKvUnknown<IMojikumiPrefs> {
 public:
  using CKvUnknown::CKvUnknown;

  Mode GetMode() const override { return mode_; }
  void SetMode(Mode mode) override { mode_ = mode; }

 private:
  Mode mode_ = Mode::kBasic;
};
HOST_IMPLEMENTATION(MojikumiPrefs);

class MojikumiController final : public CDialogController {
 public:
  using CDialogController::CDialogController;

  // The mode's number serves as the page index, so the pages must stand in the order of the Mode
  // values.
  void InitializeDialogFields() override {
    Query<TextDialogView>(this)->ShowNthPage(ToNumber(QuerySessionPreferences<IMojikumiPrefs>()->GetMode()));
  }
};
HOST_IMPLEMENTATION(MojikumiController);

/// These are not in the story yet, so taking commands back does not reach them.
AttributeBossList WaitingAtCaret(const ITextAttributeSuite& suite) {
  // The first run speaks for the caret. No runs, or a run without overrides, give an empty list.
  const auto runs = suite.GetRuns();
  return !runs.empty() && runs.front().overrides ? *runs.front().overrides : AttributeBossList();
}

}  // namespace

bool CanOpenDialog(RsrcID view) {
  const WidgetResource* resource = ViewTable::Find(view);
  return resource && AppliesToLocale(resource->locale);
}

bool OpenDialog(RsrcID view, const DialogStart& start) {
  // Nothing has been changed yet if this fails, whether the view is unknown, belongs to another
  // locale or is not a text dialog.
  const Ref dialog = CanOpenDialog(view) ? Query<TextDialogView>(CreateWidget(view)) : nullptr;
  if (!dialog) return false;
  dialog->ShowPage(start.page);

  const Ref suite = QuerySelection<ITextAttributeSuite>();
  // Copied before the start attributes are applied, since afterwards the two could no longer be
  // told apart.
  const AttributeBossList waiting = WaitingAtCaret(*suite);
  CmdUtils::SequenceContext sequence(dialog->GetTitle());
  if (!start.attributes.IsEmpty()) suite->ApplyAttributes(start.attributes);
  if (Query<IDialog>(dialog)->Open()) return true;

  sequence.Abort();
  // Abort takes back the commands, and these lines restore the caret. If bold was waiting and the
  // start added a size, both are cleared here and bold alone is put back. The loop walks a copy,
  // so clearing does not disturb it.
  for (const Attribute& attribute : WaitingAtCaret(*suite)) suite->ClearAttribute(attribute.GetClass());
  if (!waiting.IsEmpty()) suite->ApplyAttributes(waiting);
  return false;
}
