#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/font.h"
#include "velloc/font_family.h"

namespace vl {

class FontFamily;
using FontFamilyPtr = std::shared_ptr<FontFamily>;

struct FamilyRecord {
  std::string slug;
  std::string familyName;
  std::int32_t featuredRank = 0;
  VLLanguage defaultLanguage = VLLanguage::kDefault;
};

/// One family of the model. Any thread. Own it through a shared pointer.
/// Under its lock it calls nothing but the plain getters and setters of its fonts.
class FontFamily final : public IVLFontFamily, public std::enable_shared_from_this<FontFamily> {
 public:
  explicit FontFamily(FamilyRecord record) : mRecord(std::move(record)) {}

  /// The same family in its present state, without fonts.
  FontFamilyPtr CopyWithoutFonts() const;

  bool IsReady() const override;
  std::string GetFamilyName() const override { return mRecord.familyName; }
  std::string GetFamilySlug() const override { return mRecord.slug; }
  VLLanguage GetDefaultLanguage() const override { return mRecord.defaultLanguage; }
  std::uint64_t GetNumFonts() const override;
  VLFont GetNthFont(std::uint64_t position) const override { return VLFont(GetFontAt(position)); }
  VLFont GetDisplayFont() const override { return VLFont(DisplayFont()); }
  VLError DownloadStyles() override;
  bool IsFavorite() const override { return mFavorite; }
  void AddToFavorites(bool notify) override { ChangeFavorite(true, notify); }
  void RemoveFromFavorites(bool notify) override { ChangeFavorite(false, notify); }
  VLFamilySyncStatus GetSyncStatus() const override { return mSyncStatus; }
  void Sync(bool request) override { ChangeSync(true, request); }
  void UnSync(bool request) override { ChangeSync(false, request); }

  std::int32_t GetFeaturedRank() const { return mRecord.featuredRank; }
  /// Its position in the set of all families.
  int GetFamilyIndex() const { return mIndex; }
  void SetFamilyIndex(int index) { mIndex = index; }

  /// Also gives the font its position.
  void AddFont(const FontPtr& font);
  std::vector<FontPtr> Fonts() const;
  /// Each is null when there is none.
  FontPtr GetFontAt(std::uint64_t position) const;
  FontPtr FindFont(const std::string& id) const;
  FontPtr DisplayFont() const;
  void SetDisplayFont(FontPtr font);

  /// The tags of all its fonts together, as of the last `UpdateClassificationFlags`.
  FontTags GetTags() const;
  void UpdateClassificationFlags();

  /// Tells nobody.
  void SetFavorite(bool favorite) { mFavorite = favorite; }
  /// Whether a refused change of the favourite flag may be sent again. Every other refusal may.
  bool TakeFavoriteRetry();

  /// A waiting status is passed on to the fonts that are not there yet.
  void SetSyncStatus(VLFamilySyncStatus status);
  /// Follows the change of one of its fonts. A font that is told its status again without a change, as a reading of
  /// the sync service's folders does, leaves a sync or an unsync of the family under way.
  void NotifyFontSyncUpdate(VLFontSyncStatus fontStatus, bool fontChanged = true);

 private:
  void ChangeFavorite(bool favorite, bool notify);
  void ChangeSync(bool sync, bool request);
  VLFamilySyncStatus StatusAfter(VLFontSyncStatus fontStatus) const;
  void UpdateFeaturedList(VLFamilySyncStatus status);

  const FamilyRecord mRecord;
  std::atomic<int> mIndex = 0;
  std::atomic<bool> mFavorite = false;
  std::atomic<VLFamilySyncStatus> mSyncStatus = VLFamilySyncStatus::kNotSynced;  ///< Written under the lock.

  mutable std::mutex mMutex;
  std::vector<FontPtr> mFonts;
  FontPtr mDisplayFont;
  FontTags mTags;
  bool mFavoriteRetryLeft = true;
};

}  // namespace vl
