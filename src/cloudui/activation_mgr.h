#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <stop_token>

#include "cloud_font_records.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/timer.h"
#include "velloc/velloc.h"

/// The plug-in's picture of the cloud fonts: the library reports to it on any thread, and the user-interface thread
/// asks it by name. Operations are for the user-interface thread unless they say otherwise.
///
/// Callbacks and jobs share the instance, so it may outlive `DestroyInstance`; by then it is shutting down, and they
/// only end.
class CloudFontActivationMgr : public std::enable_shared_from_this<CloudFontActivationMgr> {
 public:
  using Name = IVellocUtils::Name;
  using Names = IVellocUtils::Names;

  /// A counter's value before its first change, and without a manager.
  static constexpr std::int32_t kNoSeed = -1;

  /// Creates the instance when there is none. Any thread.
  static std::shared_ptr<CloudFontActivationMgr> GetInstance();
  static void EnsureInstance() { GetInstance(); }
  static void DestroyInstance();

  // The library's callbacks and the counts of what they reported. Any thread. None creates the instance.

  static bool FontSetCallback(void*, const vl::VLFontSet&);
  static bool FamilyCallback(void*, int, const vl::VLFontFamily& family, const vl::VLError&);
  static bool FontCallback(void*, int, const vl::VLFont& font, const vl::VLError& error, const vl::VLFontDictStatus&);
  static bool StatusCallback(void*, const vl::VLStatusCode& status, const vl::VLError& error);

  static std::int32_t GetFontSetSeed();
  static std::int32_t GetFamilySeed();
  static std::int32_t GetFontSeed();

  const CloudFontRecords& Records() const { return records_; }

  // Names and previews (font_names.cpp).

  bool IsCloudFontName(Name name) const;
  std::string GetFamilyNameOfFont(Name fontName) const;
  std::string GetFamilySlug(Name fontName) const;
  Names GetSimilarFontNames(Name name) const;
  bool IsFamilyFavorite(Name fontName) const;
  void ToggleFamilyFavorite(Name fontName) const;
  void DownloadFamilyStyles(Name fontName) const;

  /// The host's font over the engine dictionary of a family's, a font's or an engine name. Null until it has arrived.
  FontPtr GetFontForName(Name name);

  void RequestFontByName(Name name);

  /// Drops the waiting requests, and lets the following ones wait for `delay`.
  void ScheduleRequestDrain(std::chrono::milliseconds delay);

  // Activation (activation.cpp).

  vl::VLFamilySyncStatus GetFamilyStatus(Name familyName) const;
  /// Also takes a name that `BulkFindFonts` found. Any thread.
  vl::VLFontSyncStatus GetFontStatus(Name name) const;
  /// `inTransition` is only ever set, and only for a family that is asked for by its own name.
  std::int32_t GetNameSyncStatus(Name name, bool isFamily, bool* inTransition = nullptr) const;
  bool IsFamilyFullySynced(Name familyName) const;

  /// A family is named by one of its fonts.
  std::int32_t GetSyncFontCount(Name name, bool isFamily) const;
  void SyncOrUnsync(Name name, bool isFamily) const;

  /// One request, by PostScript name, and the wait for its result. False when the library refuses it.
  bool FindFonts(const Names& names);
  bool IsActivationPending(Name name) const { return FindFound(name).has_value(); }
  bool ActivateFonts(const Names& names, bool resync);

  // The bridge's state.

  std::atomic<bool> shuttingDown = false;
  std::atomic<bool> stopFlag = false;
  std::atomic<vl::VLErrorCode> bulkFindError = vl::VLErrorCode::Error_None;
  FontRowID firstCloudNodeId = CloudRowRange::kNone;
  FontRowID lastCloudNodeId = CloudRowRange::kNone;
  bool buildingCloudNodes = false;
  bool nameMatchingSuspended = false;
  bool flagA = false;

 private:
  /// How often each kind of report may have the token refreshed between two successes.
  static constexpr int kTokenRefreshes = 3;

  struct FoundFont {
    vl::VLFont font;
    std::uint64_t fileSize = 0;
    bool jobStarted = false;
  };

  struct CachedFont {
    std::string name;
    SVBaseRef dictionary;
    FontPtr font;
  };

  /// Null without an instance, or while it is shutting down.
  static std::shared_ptr<CloudFontActivationMgr> Listening();

  void OnFontSetChanged();
  void OnFamilyChanged(const vl::VLFontFamily& family);
  void OnFontChanged(const vl::VLFont& font);

  SVBaseRef FindDictionary(Name name) const;
  void ForgetCachedFont(Name name);
  void RequestFont(Name name);
  void Fetch(vl::VLFont font);
  void DrainPendingRequests();

  void SyncOrUnsyncFamily(Name fontName) const;
  void SyncOrUnsyncFont(Name fontName) const;
  std::optional<FoundFont> FindFound(Name name) const;
  void BulkFindResult(const vl::VLFindFontsResults& results, const vl::VLError& error);
  void ConfirmLargeDownload(const Names& names);
  bool MarkJobStarted(Name name);
  void SubmitActivationJob(Name name, const vl::VLFont& font);
  void WaitForActivation(Name name, const std::stop_token& interruption) const;
  void OnActivationJobDone(Name name);

  std::atomic<std::int32_t> fontSetSeed_ = kNoSeed;
  std::atomic<std::int32_t> familySeed_ = kNoSeed;
  std::atomic<std::int32_t> fontSeed_ = kNoSeed;
  std::atomic<int> fontCallbackRetries_ = kTokenRefreshes;
  std::atomic<int> statusCallbackRetries_ = kTokenRefreshes;

  CloudFontRecords records_;
  std::mutex primedSetLock_;
  vl::VLFontSet primedSet_;

  Names pendingRequests_;
  Timer drainTimer_;

  std::list<CachedFont> fontDictCacheOrder_;  ///< The least recently used first.
  std::unordered_map<std::string, std::list<CachedFont>::iterator> fontDictCache_;

  mutable std::mutex foundFontsLock_;
  std::map<std::string, FoundFont> foundFonts_;
  bool largeDownloadDialogOpen_ = false;
};

/// Whether the host has an installed font of that name.
bool HostHasFont(const std::string& name);
