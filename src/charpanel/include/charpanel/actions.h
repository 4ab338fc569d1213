/*
 * Gives the numbers of the character panel's actions, grouped by the class that performs them.
 * `ActionRange` turns a run of consecutive numbers into an index and back, so a handler can use
 * the index as a kind or a list position.
 */
#pragma once

#include <optional>

#include "folvane/object/ids.h"

/// Actions with consecutive numbers.
struct ActionRange {
  ActionID first;
  int count;

  // Does not check the index: `IndexOf` relies on `count` itself giving the number just past the
  // end.
  constexpr ActionID operator[](int index) const { return ActionID{ToNumber(first) + index}; }

  // For `kDetailLevelActions`, 0x6917 gives 2 and 0x6918 gives nothing.
  constexpr std::optional<int> IndexOf(ActionID action) const {
    return action >= first && action < (*this)[count] ? std::optional<int>(ToNumber(action) - ToNumber(first))
                                                      : std::nullopt;
  }
};

// Performed by `CharPanelMenuComponent`.
inline constexpr ActionID kToggleOptionsAction{0x6901};
inline constexpr ActionRange kDetailLevelActions{ActionID{0x6915}, 3};  ///< From the most detail to the least.
inline constexpr ActionID kTatechuyokoSettingsAction{0x6919};
inline constexpr ActionID kEditRubyAction{0x692E};
// Index 11, the custom kind, is 0x693A.
inline constexpr ActionRange kKentenKindActions{ActionID{0x692F}, 12};  ///< By kind; the last is the custom one.
inline constexpr ActionID kKentenSettingsAction{0x693C};
inline constexpr ActionID kWarichuSettingsAction{0x696D};
inline constexpr ActionID kUnderlineOptionsAction{0x6972};
inline constexpr ActionID kStrikeThroughOptionsAction{0x6973};
// Set N has index N - 1. The range ends at 0x6987, right before the alignment actions, so it can't
// grow in place.
inline constexpr ActionRange kStylisticSetActions{ActionID{0x6974}, 20};       ///< From set 1.
inline constexpr ActionRange kCharacterAlignmentActions{ActionID{0x6988}, 6};  ///< By kind.

// Performed by `CharPanelShortcuts`.
inline constexpr ActionID kResetKerningAndTrackingAction{0x690F};
inline constexpr ActionID kTatechuyokoDialogAction{0x694A};
inline constexpr ActionID kRubyDialogAction{0x694B};
inline constexpr ActionID kGridDialogAction{0x6950};
inline constexpr ActionID kBasicMojikumiAction{0x6951};
inline constexpr ActionID kDetailedMojikumiAction{0x6952};
// Index 0 is automatic and 1 to 6 are the widths; no space at all has its own action,
// `kNoAkiBeforeAction`.
inline constexpr ActionRange kAkiBeforeActions{ActionID{0x6953}, 7};  ///< Automatic, then from 1/8 to 1 em.
inline constexpr ActionRange kAkiAfterActions{ActionID{0x695A}, 7};
inline constexpr ActionID kNoAkiBeforeAction{0x6961};
inline constexpr ActionID kNoAkiAfterAction{0x6962};
