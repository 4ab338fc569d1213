#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "folvane/fontmenu/filter_manager.h"

/// Names a filter, or a tab of the font popup. The numbers are stored with the preferences.
enum class FilterID : std::uint32_t {
  kNone = 0,
  kFavorites,
  kCloudFonts,
  kOpenType,
  kOpenTypeMember1,
  kOpenTypeMember2,
  kAllClasses,
  kSerif,
  kSlabSerif,
  kSansSerif,
  kScript,
  kBlackletter,
  kMonospaced,
  kHandwritten,
  kDecorative,
  kSimilar,
  kExploreTab,
  kFindTab,
  kCloudFavorites,
  kCloudSimilar,
  kLightWeight = 29,
  kRegularWeight,
  kHeavyWeight,
  kCondensed,
  kRegularWidth,
  kExtended,
  kLowXHeight,
  kRegularXHeight,
  kHighXHeight,
  kLowContrast,
  kRegularContrast,
  kHighContrast,
  kStandardCapitals,
  kCapitalsOnly,
  kUppercaseFigures,
  kLowercaseFigures,
  kRecentlyAdded,
};
using FilterIDs = std::vector<FilterID>;

/// Stores the `IActiveFontFilterListData` that it carries.
inline constexpr ClassID kSetActiveFontFilterListCmdBoss{0x699B};

/// Broadcast on the session preferences under `IActiveFontFilterListData::kIID`, with the `ICommand`.
inline constexpr ClassID kActiveFontFiltersChangedMsg{0x6902};

/// The active filters in the order in which they were added. On the session preferences, which change only through
/// `SetActiveFontFilterListCommand`, and on that command.
class IActiveFontFilterListData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x690F};

  virtual const FilterIDs& GetFilterIDs() const = 0;
  virtual void SetFilterIDs(FilterIDs ids) = 0;

  bool Contains(FilterID id) const { return std::ranges::count(GetFilterIDs(), id) > 0; }
};

/// Tells a filter button which filter it stands for.
class IFontFilterData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x690E};

  virtual FilterID GetFilterID() const = 0;
  virtual void SetFilterID(FilterID id) = 0;
};

/// Two calculated values for each font key, for whoever filters fonts. On the session; not stored.
class IFontCalculatedFilterCache : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IFontCalculatedFilterCache");
  static constexpr std::uint32_t kNoValue = 0xFFFFFFFF;

  /// False, with `kNoValue`, when there is none.
  virtual bool GetValue1(const std::string& key, std::uint32_t& value) const = 0;
  virtual bool GetValue2(const std::string& key, std::uint32_t& value) const = 0;
  virtual void SetValue1(const std::string& key, std::uint32_t value) = 0;
  virtual void SetValue2(const std::string& key, std::uint32_t value) = 0;

  virtual void SetState(std::uint16_t state) = 0;
  virtual bool IsState1() const = 0;
};
