#pragma once

#include <cstdint>

#include "folvane/object/unknown.h"

// The cloud-font client counts changes to its font set, its families and its fonts. A seed is a remembered count.

// Broadcast on the session under `IVellocFontSeedMgr::kIID`.
inline constexpr ClassID kCloudFontSetChangedMsg{0x3ED0};       ///< Repeats every second until `ClearDirty`.
inline constexpr ClassID kCloudFontsChangedMsg{0x3ED1};         ///< A family or a font has changed its state.
inline constexpr ClassID kCloudClientStatusChangedMsg{0x3ED2};  ///< The client has changed its status.

// The session's two `IIdleTask`s.
inline constexpr KvIID kCloudNotificationTaskIID{0x2281E};
inline constexpr KvIID kNetworkWatcherTaskIID = NamedID("NetworkWatcherTask");

/// Turns the counts into broadcasts. On the session. While the client has not started, everything is up to date.
class IVellocFontSeedMgr : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x2281C};

  /// The first count that differs from its seed. The first three are also the seeds' indices.
  enum class Change { kFontSet, kFamilies, kFonts, kNone };

  /// -1 at first. An unknown index answers the font set's seed.
  virtual std::int32_t GetSeed(std::int32_t index) const = 0;

  virtual bool IsUpToDate() const = 0;
  virtual Change Compare() const = 0;

  /// Stores the counts and broadcasts what has changed. `force` counts as a change of the font set.
  virtual Change Update(bool force) = 0;

  virtual bool IsDirty() const = 0;
  virtual void SetDirty() = 0;
  virtual void ClearDirty() = 0;

  virtual bool IsUpToDateIgnoringDirty() const = 0;
  virtual bool IsFontSetUpToDate() const = 0;
};

/// Seeds of its own, for polling. On the session. A check stores only the count that it reports.
class IVellocNotificationHandler : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IVellocNotificationHandler");

  enum class Change { kNone, kFontSet, kFamiliesOrFonts };

  virtual Change CheckAll() = 0;
  virtual bool CheckFontSet() = 0;
  virtual bool CheckFontSetOrFamilies() = 0;
  virtual bool CheckFonts() = 0;
};
