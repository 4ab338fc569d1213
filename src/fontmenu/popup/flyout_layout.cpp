// What the flyout shows around the tree and in its place.

#include "filters/filter_controls.h"
#include "folvane/cloud/browser.h"
#include "folvane/cloud/network.h"
#include "folvane/fontmenu/font_traits.h"
#include "font_flyout.h"

namespace {

using enum FilterID;

// A message shown in place of the rows gets exactly this height, and a shorter list is padded up
// to it.
constexpr KvReal kLeastListHeight = 60;
constexpr KvReal kGap = 5;
constexpr KvReal kClearButtonMargin = 6;
constexpr KvReal kBandPadding = 2;

// Relies on the declaration order of FilterID: whatever stands from kLightWeight to
// kLowercaseFigures counts, so moving or adding an enumerator there changes both the text of the
// filter band and whether it is shown.
bool IsVisualProperty(FilterID id) { return id >= kLightWeight && id <= kLowercaseFigures; }

/// The labels of the active filters, with commas between them.
KvString ListActiveFilters(const IFontFilterManager& filters) {
  FilterIDs ids;
  std::ranges::copy_if(ActiveFilters(), std::back_inserter(ids), IsVisualProperty);
  // Sorting makes the text independent of the order in which the filters became active. The
  // classification is put in front and the last three are appended afterwards, so both steps must
  // stay below the sort to keep their places.
  std::ranges::sort(ids);
  if (const FilterID id = filters.GetActiveClassification(); id != kAllClasses) ids.insert(ids.begin(), id);
  std::ranges::copy_if(std::array{kFavorites, kRecentlyAdded, kCloudFonts}, std::back_inserter(ids), IsActive);

  const KvString cloudLabel = IsExploring() ? "kActiveStr"_key : "kActiveOrvikFontsStr"_key;
  KvString labels;
  // The comma depends on the text gathered so far: labels A, B and C give "A, B, C", and a single
  // label stands alone.
  for (const FilterID id : ids)
    labels = labels + (labels.IsEmpty() ? "" : ", ") + (id == kCloudFonts ? cloudLabel : filters.GetFilterLabel(id));
  return labels;
}

KvString ExploreMessage() {
  const Ref cloud = IVellocUtils::Get();
  KvString lastError = cloud->GetLastErrorText().value_or("NoResultsFound"_key);
  if (!IsOnline()) {
    using enum IVellocUtils::ClientStatus;
    const auto status = cloud->GetClientStatus();
    // In these three client states the client's own error text, or the plain "no results" text, is
    // shown even without a connection. The other states are reported as being offline.
    return status == kInitializing || status == kInitialized || status == kDone ? lastError : "VLUserOffLineErr"_key;
  }

  const CloudAccount account = GetData<ICloudAccountData>(GetExecutionContextSession());
  // Tested before the account state, which therefore matters only for a signed-in user.
  if (!account.signedIn) return "VLUserSignedOutErr"_key;
  switch (account.state) {
    case CloudAccount::State::kExpired:
    case CloudAccount::State::kSuspended:
    case CloudAccount::State::kUnverified: return "VLUserGenericErrorStr"_key;
    case CloudAccount::State::kUnreachable: return "VLUserOffLineErr"_key;
    case CloudAccount::State::kEnterprise: return "VLEnterpriseUserErr"_key;
    default: return lastError;
  }
}

// Keeps the width: a frame from 10 to 40 sent to 100 is moved by 60 and runs from 70 to 100.
void MoveRightEdgeTo(IControlView& view, KvReal right) {
  view.SetFrame(view.GetFrame().MovedBy({right - view.GetFrame().right, 0}));
}

// Keeps the left edge, so the width changes: a frame from 10 to 40 stretched to 100 runs from 10
// to 100.
void StretchTo(IControlView& view, KvReal right) {
  KvRect frame = view.GetFrame();
  frame.right = right;
  view.SetFrame(frame);
}

}  // namespace

// TreeTop() reserves the room for the band and LayOutBand() shows it by this same answer, so the
// two cannot disagree. The active explore tab is enough on its own.
bool HasReportableFilters(const IFontFilterManager& filters) {
  return filters.GetActiveClassification() != kAllClasses || std::ranges::any_of(ActiveFilters(), IsVisualProperty) ||
         std::ranges::any_of(std::array{kSimilar, kCloudFonts, kFavorites, kExploreTab, kRecentlyAdded}, IsActive);
}

KvString FilterInfoLine(const IFontFilterManager& filters) {
  // Similarity takes the whole line; other active filters are not named beside it.
  if (IsActive(kSimilar)) return filters.GetFilterLabel(kSimilar) + " " + filters.GetSimilarToFontName();
  const KvString labels = ListActiveFilters(filters);
  if (!IsExploring()) return "Filtering"_key + " " + labels;
  return labels.IsEmpty() ? "Fonts from Orvik Nimbra."_key : "kVLFilterInfoStr"_key.With({labels});
}

KvString EmptyStateMessage(const IFontFilterManager& filters) {
  if (IsExploring()) return ExploreMessage();
  // While the classifier or the similarity data is still being prepared, an empty list does not
  // yet mean that nothing matches, so these two cases come before the general message.
  if (filters.GetActiveClassification() != kAllClasses && !QuerySession<IFontClassifier>()->IsReady())
    return "FontClassifierCacheBuilding"_key;
  if (IsActive(kSimilar) && !QuerySession<IFontSimilarity>()->IsReady()) return "FontSimilarityCacheBuilding"_key;
  return "NoResultsFound"_key;
}

// Without a band widget the tree keeps its present top, so repeated layouts leave it in place.
// With one, the top follows from the filters and not from the band's frame, so it is right even
// before LayOutBand() has run.
KvReal FontFlyout::TreeTop() const {
  if (!FindWidget(host_, kFilterBandWidgetID)) return Tree()->GetFrame().top;
  return kFontPopupHeaderHeight + (HasReportableFilters(*Owner<IFontFilterManager>()) ? kFilterBandHeight : 0);
}

KvPoint FontFlyout::UI_GetRecommendedSize() const {
  const KvPoint rows = Tree<ITreeViewMgr>()->GetSizeNeededWihtoutScrollbar();
  // With rows 40 high the list gets 60; below a top of 50 and at a scale of 2 the result is (50 +
  // 60) * 2 = 220.
  const KvReal height = HasNoResults() ? kLeastListHeight : std::max(rows.y, kLeastListHeight);
  // The top is where the list goes, below the filter band when there is one, so the band is always counted in it. On
  // a screen of high density the height, and only the height, grows with the scale.
  const KvReal scale = FV::os_utils::GetViewScaleFactorReal(host_);
  return {rows.x + theme::kScrollBarWidth, (TreeTop() + height) * scale};
}

void FontFlyout::UI_SizeChanged(const KvRect& frame) {
  // The first child fills the view. Its rectangle is local, so the frame is moved to the origin
  // and only its size counts.
  if (!UI_GetChildren().empty()) UI_GetChildren().front()->UI_SetLocalRectF(frame.MovedTo({}));
}

void FontFlyout::LayOutContent() {
  const KvRect bounds = UI_GetBounds();
  // Must come before LayOutMessages(), which puts the messages where the tree's frame is.
  Tree()->SetFrame({bounds.left, TreeTop(), bounds.right, bounds.bottom});
  if (const Ref strip = FindWidget(host_, kTabStripWidgetID)) StretchTo(*strip, bounds.right);
  if (!IsAlternateLayout()) UpdateFilterControlsEnabled();
  LayOutBand();
  LayOutPreviewControls();
  LayOutMessages();
  LayOutPrompt();
}

void FontFlyout::UpdateFilterControlsEnabled() {
  for (const WidgetID id :
       {kFavoriteFilterWidgetID, kFilterFlyoutWidgetID, kCloudFilterWidgetID, kRecentlyAddedFilterWidgetID}) {
    // Searching for similar fonts excludes these filters, so they are disabled until it ends. A
    // control that the host lacks is skipped.
    if (const Ref control = FindWidget(host_, id)) control->Enable(!IsActive(kSimilar));
  }
}

void FontFlyout::LayOutBand() {
  const Ref band = FindWidget(host_, kFilterBandWidgetID);
  const Ref filters = Owner<IFontFilterManager>();
  if (!band) return;
  band->Show(HasReportableFilters(*filters));
  if (!band->IsShown()) return;
  band->SetFrame(KvRect::At(0, kFontPopupHeaderHeight, UI_GetBounds().Width(), kFilterBandHeight));

  const Ref icon = FindWidget(band, kFilterBandIconWidgetID);
  icon->SetRsrcID(kFilterBandIcon);
  icon->Show(IsExploring());

  const Ref clear = FindWidget(band, kClearFiltersWidgetID);
  // Placed before the info line, whose right edge is taken from this button's left.
  MoveRightEdgeTo(*clear, band->GetBounds().right - kClearButtonMargin);
  // Off the explore tab the button is always there; on it, at least two filters must be active.
  clear->Show(!IsExploring() || ActiveFilters().size() > 1);
  clear->Invalidate();

  // Beside the icon the line keeps to the clear button's height.
  const Ref line = FindWidget(band, kFilterInfoWidgetID);
  // With the icon ending at 20 the text starts at 25; without the icon it starts at 5.
  const KvReal left = (IsExploring() ? icon->GetFrame().right : 0) + kGap;
  const KvReal padding = IsExploring() ? kBandPadding : 0;
  line->SetFrame({left, padding, clear->GetFrame().left - kGap, kFilterBandHeight - padding});
  Query<ITextControlData>(line)->SetString(FilterInfoLine(*filters));
}

void FontFlyout::LayOutPreviewControls() {
  const Ref list = FindWidget(host_, kSampleTextListWidgetID);
  const Ref sizes = FindWidget(host_, kSampleSizesWidgetID);
  if (!list || !sizes) return;
  list->Show(GetFontMenuPrefs().preview);
  sizes->Show(GetFontMenuPrefs().preview);
  if (!sizes->IsShown()) return;

  const Ref gap = FindWidget(host_, kSampleControlsGapWidgetID);
  // The row is laid out from right to left, each step reading the frame set before it. With a
  // right bound of 300 and sizes 60 wide, the sizes run from 235 to 295 and the gap ends at 230;
  // the text holder then takes what is left up to the gap.
  MoveRightEdgeTo(*sizes, UI_GetBounds().right - kGap);
  MoveRightEdgeTo(*gap, sizes->GetFrame().left - kGap);
  StretchTo(*FindWidget(host_, kSampleTextHolderWidgetID), gap->GetFrame().left);
}

void FontFlyout::LayOutMessages() {
  const bool empty = HasNoResults();
  const Ref message = FindWidget(host_, kEmptyStateMessageWidgetID);
  const Ref exploreMessage = FindWidget(host_, kExploreNoResultsWidgetID);
  // False when the host has no explore message, so the ordinary message then stands in for it.
  const bool searchedTheCloud = exploreMessage && IsExploring() && IsSearching(host_);
  const KvRect frame = Tree()->GetFrame();

  Tree()->Show(!empty);
  // Tree, message and explore message exclude each other: the tree shows when there are rows, and
  // otherwise exactly one of the two messages.
  message->Show(empty && !searchedTheCloud);
  message->SetFrame(frame.Inset(theme::kIconSize, 0));
  if (empty) Query<ITextControlData>(message)->SetString(EmptyStateMessage(*Owner<IFontFilterManager>()));
  if (!exploreMessage) return;
  exploreMessage->Show(empty && searchedTheCloud);
  exploreMessage->SetFrame(frame);
}

void FontFlyout::LayOutPrompt() {
  const Ref prompt = FindWidget(host_, kOnboardingPromptWidgetID);
  if (!prompt) return;
  prompt->Show(!GetSessionDataFlag(kPromptRemovedKey) && !IsExploring());
  // The holder takes turns with the prompt. A host without a prompt has returned above, and its
  // holder is left as it is.
  FindWidget(host_, kAddFontsHolderWidgetID)->Show(!prompt->IsShown());
}
