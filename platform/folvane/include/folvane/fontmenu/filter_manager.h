#pragma once

#include <cstdint>
#include <vector>

#include "folvane/fontmenu/font_tree.h"

enum class FilterID : std::uint32_t;

// Broadcast on the font menu's boss under `kShownFontTreeIID`, with the `IFontFilterManager`.
inline constexpr ClassID kShownFontTreeRebuiltMsg{0x6901};
inline constexpr ClassID kShownFontTreeResetMsg{0x6903};

/// The filter state of one font menu. The active filters are a preference, which all menus share.
class IFontFilterManager : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x690D};

  /// Forgets the search text and shows the complete tree. The active filters stay.
  virtual void ResetToAllFonts() = 0;

  // Each of these rebuilds when it changes something. The similar-fonts filter takes the place of all the others,
  // and removing it brings them back.
  virtual void AddFilter(FilterID id, bool exclusive = false) = 0;
  virtual void RemoveFilter(FilterID id) = 0;
  virtual void ClearFilters() = 0;

  /// Ends the similar-fonts filter too. Always rebuilds.
  virtual void SetSearchString(KvString text) = 0;
  virtual void ClearSearchString() = 0;

  /// Rebuilds the shown tree from the complete tree and tells the menu's observers. While nothing filters, the shown
  /// tree is left empty.
  virtual void ApplyFilters() = 0;

  virtual bool IsFilterActive(FilterID id) const = 0;
  virtual bool HasSearchString() const = 0;

  /// A filter, a tab or a search text is active.
  virtual bool IsFiltering() const = 0;

  /// False once the user has chosen all classes; the shown tree is then built even while nothing else filters.
  virtual void SetAllClassesInactive(bool inactive) = 0;
  virtual bool IsAllClassesInactive() const = 0;

  /// What was active when the similar-fonts filter was added.
  virtual std::vector<FilterID> GetSavedFilterList() const = 0;

  /// The first class in the active list; all classes when there is none.
  virtual FilterID GetActiveClassification() const = 0;

  /// A translation key; empty for a filter without a label.
  virtual KvString GetFilterLabel(FilterID id) const = 0;

  /// "Family Style" of the font that similar fonts are shown for; empty when it is unknown.
  virtual KvString GetSimilarToFontName() const = 0;

  /// Set it before a change to have the next rebuild report that change to analytics.
  virtual FilterID GetLastChangedFilter() const = 0;
  virtual void SetLastChangedFilter(FilterID id) = 0;
  virtual void LogFilterAnalytics(FilterID id, const FontHierarchy& result) const = 0;
};
