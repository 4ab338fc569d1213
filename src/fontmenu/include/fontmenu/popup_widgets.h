#pragma once

#include "folvane/object/geometry.h"
#include "folvane/object/ids.h"

// The widgets of the searchable font popup.

inline constexpr RsrcID kFontPopupView{8100};
inline constexpr RsrcID kAlternateFontPopupView{1311};

inline constexpr WidgetID kTabStripWidgetID{0x2282B};
inline constexpr WidgetID kControlStripWidgetID{0x2282C};
inline constexpr WidgetID kEmptyStateMessageWidgetID{0x6934};
inline constexpr WidgetID kExploreNoResultsWidgetID{0x2283B};
inline constexpr WidgetID kNoticePanelWidgetID{0x22837};
inline constexpr WidgetID kNoticeTextWidgetID{0x22838};

inline constexpr WidgetID kFilterBandWidgetID{0x2281C};
inline constexpr WidgetID kFilterInfoWidgetID{0x2281B};
inline constexpr WidgetID kFilterBandIconWidgetID{0x22833};
inline constexpr WidgetID kClearFiltersWidgetID{0x22834};

inline constexpr WidgetID kSampleTextHolderWidgetID{0x2283D};
inline constexpr WidgetID kSampleTextListWidgetID{0x2281E};
inline constexpr WidgetID kSampleControlsGapWidgetID{0x2283E};
inline constexpr WidgetID kSampleSizesWidgetID{0x2281F};
inline constexpr WidgetID kSmallSampleWidgetID{0x22820};
inline constexpr WidgetID kMediumSampleWidgetID{0x22821};
inline constexpr WidgetID kLargeSampleWidgetID{0x22822};

inline constexpr WidgetID kOnboardingPromptWidgetID = NamedID("OnboardingPrompt");
inline constexpr WidgetID kCallToActionWidgetID{0x22831};
/// Holds the button that opens the cloud service's site. It is shown while the prompt is not.
inline constexpr WidgetID kAddFontsHolderWidgetID = NamedID("AddFontsHolder");

/// Where the tree or the filter band begins.
inline constexpr KvReal kFontPopupHeaderHeight = 66;
/// Also that of a notice.
inline constexpr KvReal kFilterBandHeight = 25;

// In a row.
inline constexpr WidgetID kRowNameWidgetID{0x696E};
inline constexpr WidgetID kRowSampleWidgetID{0x69FE};
inline constexpr WidgetID kRowStarWidgetID{0x6936};
inline constexpr WidgetID kRowSimilarWidgetID{0x2281D};
inline constexpr WidgetID kRowMoreAboutWidgetID{0x22836};
inline constexpr WidgetID kRowTypeIconWidgetID{0x6935};
inline constexpr WidgetID kRowCloudIconWidgetID{0x22832};

/// The views of the rows of one height.
struct FontRowViews {
  KvReal height;
  RsrcID separator;
  RsrcID find;
  RsrcID explore;
};
inline constexpr FontRowViews kSmallRows{24, RsrcID{0x20D0}, RsrcID{0x2008}, RsrcID{0x22CE}};
inline constexpr FontRowViews kMediumRows{30, RsrcID{0x16DB}, RsrcID{0x16DA}, RsrcID{0x22EC}};
inline constexpr FontRowViews kLargeRows{40, RsrcID{0x2134}, RsrcID{0x206C}, RsrcID{0x230A}};
inline constexpr FontRowViews kAlternateRows{25, RsrcID{0x520}, RsrcID{0x521}, RsrcID{0x521}};

inline constexpr KvReal kPreviewRowWidth = 484;
inline constexpr KvReal kAlternateRowWidth = 258;

inline constexpr RsrcID kStarOnIcon{0x208};
inline constexpr RsrcID kStarOffIcon{0x209};
inline constexpr RsrcID kFilterBandIcon{0x281B};
inline constexpr RsrcID kSimilarIcon{0x281D};
inline constexpr RsrcID kCloudHilitedIcon{0x2833};
inline constexpr RsrcID kCloudPlainIcon{0x2834};
inline constexpr RsrcID kMoreAboutIcon{0x2835};

/// On the tree: where the pointer last chose a row, or where it rested as the rows changed.
inline constexpr KvIID kMousePositionIID{0x690B};
