// Keep the font popup's filter buttons and its list of classes in step with the active filters.

#include "active_filters.h"
#include "filter_analytics.h"
#include "folvane/object/observer.h"
#include "folvane/widgets/control_data.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/factory.h"

namespace {

using enum FilterID;

// Ties one button to one filter in both directions: a click changes the active list, and a change
// of the list from anywhere updates the button. The filter comes from the IFontFilterData on the
// same boss.
class FontFilterObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(this, ITriStateControlData::kIID);
    Observe(GetSessionPreferences(), IActiveFontFilterListData::kIID);
    // Attaching brings no notification of the current state, so the button is set once by hand.
    RefreshButtonState();
  }

  void Update(const Notification& notification) override {
    if (notification.change == kActiveFontFiltersChangedMsg) RefreshButtonState();
    if (notification.change == kTrueStateMsg) Switch(true);
    if (notification.change == kFalseStateMsg) Switch(false);
  }

 private:
  FilterID GetFilterID() const {
    const Ref data = Query<IFontFilterData>(this);
    return data ? data->GetFilterID() : kNone;
  }

  void RefreshButtonState() {
    if (const Ref button = Query<ITriStateControlData>(this))
      button->Select(Contains(GetActiveFilterList(), GetFilterID()));
  }

  void Switch(bool on) {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    const FilterID id = GetFilterID();
    if (!filters || id == kNone) return;
    if (on) {
      // Must precede AddFilter, which rebuilds the rows, reports this ID with the result and
      // clears it. Switching off sets nothing, so no result is reported for it.
      filters->SetLastChangedFilter(id);
      filters->AddFilter(id);
    } else {
      filters->RemoveFilter(id);
    }
    LogFilterSwitch(*filters, id, on);
  }
};
IMPLEMENTATION(FontFilterObserver);

class ClassificationViewObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  /// Selects before it attaches, so that this choice does not come back as the user's.
  void AutoAttach() override {
    if (const Ref list = Query<IDropDownListController>(this)) list->Select(GetSelectedClassIndex());
    Observe(this, IStringListControlData::kIID);
  }

  void Update(const Notification&) override {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    const Ref list = Query<IDropDownListController>(this);
    const int entry = list ? list->GetSelected() : IDropDownListController::kNoSelection;
    // Ignores a missing selection, an entry beyond the table and a class that is already active.
    if (!filters || entry < 0 || entry >= std::ssize(kEntries) || filters->IsFilterActive(kEntries[entry])) return;
    // While similarity is active the choice leaves the filter list alone, and the rows are only
    // rebuilt.
    if (!filters->IsFilterActive(kSimilar)) Choose(*filters, kEntries[entry]);
    filters->ApplyFilters();
  }

 private:
  // The position is the entry's index in the drop-down, so both must keep the same order, with
  // kAllClasses first.
  static constexpr FilterID kEntries[] = {kAllClasses,  kSerif,      kSlabSerif,   kSansSerif, kScript,
                                          kBlackletter, kMonospaced, kHandwritten, kDecorative};

  /// A class that the similar-fonts filter has put aside comes before an active one.
  int GetSelectedClassIndex() const {
    const Ref filters = QueryFromOwner<IFontFilterManager>(this);
    const auto classes = std::span(kEntries).subspan(1);
    for (const FilterIDs& ids : {filters ? filters->GetSavedFilterList() : FilterIDs(), GetActiveFilterList()}) {
      // The search skips kAllClasses, hence the 1 added back: kSansSerif is at 2 in the shortened
      // span and at 3 in the list. With several classes the earliest entry wins, whatever the
      // order of the ids.
      if (const auto found = std::ranges::find_first_of(classes, ids); found != classes.end())
        return found - classes.begin() + 1;
    }
    return 0;
  }

  void Choose(IFontFilterManager& filters, FilterID id) {
    // AddFilter does not replace a class that is already active, so the old one has to go first.
    RemoveClassificationFilters(filters);
    filters.SetAllClassesInactive(id != kAllClasses);
    // The cleared flag is enough here: the caller's ApplyFilters then shows all rows even if the
    // list is empty.
    if (id == kAllClasses) return;
    if (const Ref data = Query<IFontFilterData>(this)) data->SetFilterID(id);
    filters.SetLastChangedFilter(id);
    filters.AddFilter(id);
  }

  static void RemoveClassificationFilters(const IFontFilterManager& filters) {
    FilterIDs ids = GetActiveFilterList();
    // Does not advance by itself, as erase already answers the next position. Each removal is
    // stored by its own command, which gets a copy because the loop goes on with the list.
    // Rebuilding the rows is left to the caller.
    for (auto at = ids.begin(); (at = std::find_if(at, ids.end(), IsClassification)) != ids.end();) {
      at = ids.erase(at);
      RunSetActiveFilterListCommand(filters, ids);
    }
  }
};
IMPLEMENTATION(ClassificationViewObserver);

}  // namespace
