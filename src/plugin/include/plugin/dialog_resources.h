#pragma once

#include "folvane/object/ids.h"

/// The two views that a dialog, or a page of one, is put together from.
struct DialogResources {
  RsrcID view;
  RsrcID title;
};

// For the selection.
inline constexpr DialogResources kCharDialogRsrcs{RsrcID{1100}, RsrcID{1400}};
inline constexpr DialogResources kUnderlineDialogRsrcs{RsrcID{2900}, RsrcID{3000}};
inline constexpr DialogResources kStrikeThroughDialogRsrcs{RsrcID{3300}, RsrcID{3400}};

// For any target.
inline constexpr DialogResources kCharCoreRsrcs{RsrcID{1200}, RsrcID{1500}};
inline constexpr DialogResources kCharCore2Rsrcs{RsrcID{1300}, RsrcID{1600}};
inline constexpr DialogResources kOpenTypeCoreRsrcs{RsrcID{2600}, RsrcID{2700}};
inline constexpr DialogResources kUnderlineCoreRsrcs{RsrcID{3100}, RsrcID{3200}};
inline constexpr DialogResources kStrikeThroughCoreRsrcs{RsrcID{3500}, RsrcID{3600}};

// For a search: they offer the fonts and colours that the text uses.
inline constexpr DialogResources kFindCharCoreRsrcs{RsrcID{5500}, RsrcID{5600}};
inline constexpr DialogResources kFindUnderlineCoreRsrcs{RsrcID{5200}, RsrcID{4800}};
inline constexpr DialogResources kFindStrikeThroughCoreRsrcs{RsrcID{5300}, RsrcID{4900}};
