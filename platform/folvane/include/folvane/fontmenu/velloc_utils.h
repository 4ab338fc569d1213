#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folvane/fontmenu/font_source.h"

namespace vl {
class VLFontSet;
}

/// What the cloud-font client needs in order to act for the user. Never log it.
struct ClientStartRecord {
  std::string trackingID;
  std::string userID;
  std::string accessToken;
  std::string proxyUserName;
  std::string proxyPassword;
};

/// Where the cloud rows lie in the font menu's list. Both ends are included.
struct CloudRowRange {
  static constexpr FontRowID kNone = 0xFFFFFFFF;

  constexpr bool Contains(FontRowID row) const { return first <= row && row <= last && row != kNone; }

  FontRowID first = kNone;
  FontRowID last = kNone;
};

/// The way to the cloud fonts, for the host and for the font menus. A utility. User-interface thread only.
///
/// A name is a family's name or a font's; a colon may stand between family and style. The bodies given here are the
/// answers while no plug-in serves the utility.
class IVellocUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x691A};

  /// Never null: without the utility, an object that gives the neutral answers.
  static Ref<IVellocUtils> Get();

  enum class ClientStatus { kNotStarted = 0, kInitializing, kInitialized, kDone, kPaused, kError = 9 };

  /// As the user sees it: activating and deactivating are both `kInProgress`.
  enum class FamilyStatus { kNotSynced = 0, kPartlySynced = 2, kSynced = 3, kInProgress = 4 };
  enum class FontStatus { kNotSynced = 0, kInProgress = 1, kSynced = 2 };

  /// What `GetNameSyncStatus` answers for a fully activated family and font.
  static constexpr std::int32_t kFamilySynced = 3;
  static constexpr std::int32_t kFontSynced = 2;

  using Name = const std::string&;
  using Names = std::vector<std::string>;

  // The client's life.

  /// Answers the client identifier; empty when cloud fonts are switched off or only the token was refreshed.
  virtual std::string Initialize(const ClientStartRecord&, bool /*refreshOnly*/) { return {}; }
  virtual void Terminate(const std::string& /*clientID*/) {}
  virtual void PauseClient() {}
  virtual void ResumeClient() {}
  virtual void PurgeCache() {}
  virtual void SetStopFlag(bool) {}
  virtual bool IsCloudSupported() const { return false; }
  virtual ClientStatus GetClientStatus() const { return ClientStatus::kNotStarted; }

  /// Translation keys: for the client's state or last error, and for the last `BulkFindFonts` (empty without one).
  virtual std::optional<KvString> GetLastErrorText() const { return std::nullopt; }
  virtual KvString GetManagerErrorText() const { return {}; }

  // The cloud rows.

  virtual void GetExploreFonts(vl::VLFontSet& /*fonts*/) const {}

  /// The names of the display fonts of a class's families, in byte order.
  virtual Names GetFamiliesForClassification(std::int32_t /*category*/) const { return {}; }

  /// Adds the cloud rows after `lastRow` to `source` and their entries to its find list. Answers the next free row.
  virtual FontRowID GetQuickApplyNodes(FontRowID lastRow, IFontSource& /*source*/) { return lastRow + 1; }

  virtual FontRowID GetFirstCloudNodeId() const { return CloudRowRange::kNone; }
  virtual FontRowID GetLastCloudNodeId() const { return CloudRowRange::kNone; }
  CloudRowRange GetCloudRows() const { return {GetFirstCloudNodeId(), GetLastCloudNodeId()}; }

  /// True only while cloud rows are being added.
  virtual bool IsBuildingCloudNodes() const { return false; }
  virtual void SetBuildingCloudNodes(bool) {}

  // Names.

  /// A cloud font that can be drawn, or null while its data has not arrived.
  virtual FontPtr GetFontForName(Name) { return nullptr; }
  virtual void RequestFontByName(Name) {}

  /// Drops the waiting requests, and serves later ones only after that many milliseconds.
  virtual void ScheduleRefresh(std::uint32_t /*delay*/) {}
  virtual void DownloadFamilyStyles(const KvString& /*fontName*/) {}

  /// Whether the name is a cloud font's and neither an ordinary installed font's nor one that the text uses.
  virtual bool MatchFontName(Name) { return false; }
  virtual bool MatchFontStyleName(const KvString& /*name*/) { return false; }
  virtual void SetNameMatchingSuspended(bool) {}

  virtual bool IsCloudFontName(Name) const { return false; }
  /// Whether the client has heard of no family and no font of that name yet.
  virtual bool HasNoCloudRecord(const KvString& /*name*/) const { return true; }
  virtual KvString GetFamilyNameOfFont(const KvString& /*fontName*/) const { return {}; }
  virtual std::string GetFamilySlug(Name) const { return {}; }
  virtual Names GetSimilarFontNames(Name) const { return {}; }

  virtual bool IsFamilyFavorite(Name) const { return false; }
  virtual void ToggleFamilyFavorite(Name) {}

  // Activation.

  virtual void SyncOrUnsync(Name, bool /*isFamily*/) {}

  /// How many fonts activating would fetch; -1 for an unknown name.
  virtual std::int32_t GetSyncFontCount(Name, bool /*isFamily*/) const { return -1; }

  /// The client's own number for the state; 0 for an unknown name.
  virtual std::int32_t GetNameSyncStatus(Name, bool /*isFamily*/) const { return 0; }
  virtual std::int32_t GetNameSyncStatusEx(Name, bool /*isFamily*/, bool& /*inTransition*/) const { return 0; }
  bool IsSynced(Name name, bool isFamily) const {
    return GetNameSyncStatus(name, isFamily) == (isFamily ? kFamilySynced : kFontSynced);
  }

  virtual bool IsFamilyFullySynced(Name) const { return false; }
  virtual FamilyStatus GetFamilyStatus(Name) const { return FamilyStatus::kNotSynced; }
  virtual FontStatus GetFontStatus(Name) const { return FontStatus::kNotSynced; }

  /// A translation key, or empty.
  virtual KvString GetNodeTip(Name, bool /*isFamily*/) const { return {}; }

  /// Looks for missing fonts in the cloud; `ActivateFonts` then activates those that were found.
  virtual void BulkFindFonts(const Names&) {}
  virtual bool IsActivationPending(Name) const { return false; }
  virtual bool ActivateFonts(const Names&, bool /*resync*/) { return false; }

  // The rest.

  /// An empty category is "VFB".
  virtual void LogAnalytics(const std::string& /*event*/, const std::string& /*value*/,
                            const std::string& /*category*/ = {}) const {}

  virtual void SetFlagA(bool) {}
  virtual bool GetFlagA() const { return false; }
  virtual void EnableSessionOption() {}
  virtual void DisableSessionOption() {}
};

/// For a loop over many rows, ask `GetCloudRows` once instead.
inline bool IsCloudRow(FontRowID row) { return IVellocUtils::Get()->GetCloudRows().Contains(row); }
