#pragma once

#include <vector>

#include "filter_table.h"
#include "folvane/ui/window.h"

/// The panel of classes and visual properties. It shows the filters that were active when it was built, and from then
/// on keeps its own controls consistent.
class FilterFlyout final : public qynui::UI_Node {
 public:
  /// Without a filter manager everything is unchecked and nothing has any effect.
  explicit FilterFlyout(const Ref<IFontFilterManager>& filters);

  /// Whether the flyout has a control for the filter.
  static bool Offers(FilterID id);

 private:
  class Option;

  void AddClearAllButton();
  void AddHeading(const KvString& text, KvReal top);
  void AddCaption(const KvString& text, const KvRect& control);

  // Each answers where its section ends.
  KvReal AddClassifications(KvReal top);
  KvReal AddProperties(KvReal top);
  void AddPropertyRow(const FilterCategory& property, const KvRect& frame);

  void OnClassificationChanged(const Option& changed);
  void OnPropertyOptionChanged(const FilterCategory& property, const Option& changed);
  void ApplyPropertyOption(const FilterCategory& property, FilterID option, bool on);
  void OnClearAll();
  void UncheckOthers(const FilterCategory& category, FilterID kept);

  WeakRef<IFontFilterManager> filters_;
  const FilterIDs activeAtFirst_;
  std::vector<Option*> options_;
};
