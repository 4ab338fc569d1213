#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/font_tags.h"
#include "velloc/font.h"

namespace vl {

class FileLock;
class Font;
using FontPtr = std::shared_ptr<Font>;

/// What is known of a font besides its id. A lookup by PostScript name knows only a part of it.
struct FontRecord {
  std::string name;
  std::string familyName;
  std::string styleName;
  std::string postScriptName;
  std::string localizedNameEn;
  std::string localizedNameJa;
  std::string fontFilePath;
  std::uint64_t fileSize = 0;
  VLFontType fontType = VLFontType::kOther;
  VLLanguage defaultLanguage = VLLanguage::kDefault;
  bool isDisplayFont = false;
  bool variableFont = false;
};

/// One font of the model. Any thread. Own it through a shared pointer.
/// Its lock is the innermost of the model: nothing else is called while it is held.
class Font final : public IVLFont, public std::enable_shared_from_this<Font> {
 public:
  static constexpr int kInNoFamily = -1;

  Font(std::string id, FontRecord record);

  /// Empty when the id cannot name a file; such a font is never cached.
  const std::string& GetKey() const { return mKey; }

  bool IsReady() const override;
  bool IsEmpty() const override { return false; }
  std::string GetFontName() const override { return Read(mRecord.name); }
  std::string GetFamilyName() const override { return Read(mRecord.familyName); }
  std::string GetStyleName() const override { return Read(mRecord.styleName); }
  std::string GetPostScriptName() const override { return Read(mRecord.postScriptName); }
  std::string GetLocalizedName(VLLanguage language) const override;
  std::string GetPath() const override { return {}; }
  std::string GetNbID() const override { return mId; }
  VLFontType GetFontType() const override { return Read(mRecord.fontType); }
  std::string GetFontFilePath() const override { return Read(mRecord.fontFilePath); }
  std::uint64_t GetFontFileSize() const override { return Read(mRecord.fileSize); }
  std::uint32_t GetFontUseState() const override { return kUseState; }
  std::uint32_t GetUsageFlags() const override { return kUsageFlags; }
  VLLanguage GetDefaultLanguage() const override { return Read(mRecord.defaultLanguage); }
  bool IsVariableFont() const override { return Read(mRecord.variableFont); }
  bool IsRecentlyAdded() const override { return Read(mRecentlyAdded); }
  VLFontClassification GetFontClassification() const override { return GetTags().Classification(); }
  VLFontWeight GetFontWeight() const override { return GetTags().Weight(); }
  VLFontWidth GetFontWidth() const override { return GetTags().Width(); }
  VLFontXHeight GetFontXHeight() const override { return GetTags().XHeight(); }
  VLFontContrast GetFontContrast() const override { return GetTags().Contrast(); }
  VLFontCapitals GetFontCapitals() const override { return GetTags().Capitals(); }
  VLFontNumerals GetFontNumerals() const override { return GetTags().Numerals(); }
  std::vector<VLFont> GetSimilarFonts() const override;
  std::shared_ptr<VLFontFamily> GetFamily() const override;
  VLFontSyncStatus GetSyncStatus() const override { return Read(mSyncStatus); }
  void Sync(bool request, bool updateFamily) override;
  void UnSync(bool request) override;
  void ScheduleFontDownload(VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority) override;
  SVBaseRef GetSharvelFontDict() const override;
  void RequestSharvelFontDict(bool flag, VLFontRequestDictCallback callback) override;
  void FreeMemDataStore() override;
  void MarkFontUsed(std::string documentId, VLFontUseOperation operation) override;

  // What the catalogue says.

  /// Takes a newer record. A file, a size or a display mark that only the font knows of stays.
  void Describe(FontRecord record);
  void Rename(const std::string& familyName, const std::string& styleName);
  /// Also settles the sync status from whether the sync service's folders hold the font, unless a sync or unsync is
  /// under way. Tells nobody.
  void SetTraits(std::vector<std::string> similarFontIds, FontTags tags, bool recentlyAdded, bool inSyncFolders);
  FontTags GetTags() const { return Read(mTags); }
  bool IsDisplayFont() const { return Read(mRecord.isDisplayFont); }
  void MarkAsDisplayFont() { Write(mRecord.isDisplayFont, true); }
  /// Its position in the family that it was last added to.
  int GetFontIndex() const { return Read(mIndex); }
  void SetFontIndex(int index) { Write(mIndex, index); }

  // Sync.

  /// Tells nobody.
  void StoreSyncStatus(VLFontSyncStatus status) { Write(mSyncStatus, status); }
  bool IsWaitingForSync() const;
  /// Stores a settled status, synced or not, unless a sync or an unsync is under way: only its answer, a change of the
  /// sync service's folders or its deadline ends that. Tells nobody; answers the status before, none when it refused.
  std::optional<VLFontSyncStatus> StoreSettledSyncStatus(VLFontSyncStatus status);
  /// Tells the clients when the status is a settled one, and then the family if `updateFamily`.
  void SetSyncStatus(VLFontSyncStatus status, bool updateFamily, VLError error = {});
  /// `SetSyncStatus` with the family, unless a sync or an unsync is under way. A family on its way stays so when the
  /// font's status does not change.
  void SettleSyncStatus(VLFontSyncStatus status, VLError error = {});
  /// Synced if its file lies in one of the sync service's folders, else not synced.
  void SettleSyncStatusFromFolders();
  /// A font of an earlier catalogue gives the current font of its key a change under way, or how one ended that the
  /// current font shows as under way; `SetSyncStatus` does this too. Nothing else of the current font changes, and
  /// called on the current font, or on one whose key names none, it does nothing.
  void PassSyncStatusToCurrentCatalogue();

  // Downloads.

  void SetFontFilePath(std::string path) { Write(mRecord.fontFilePath, std::move(path)); }
  /// Whether the engine has made a font of its data.
  void SetValid(bool valid);
  /// A dirty font is one that the engine refused until no retry was left. It is never fetched again.
  bool IsDirty() const { return Read(mDirty); }
  void SetDirty() { Write(mDirty, true); }
  int GetRetryCount() const { return Read(mRetryCount); }
  void ResetRetryCount() { Write(mRetryCount, kDownloadAttempts); }
  void SpendRetry();
  /// Answers what it was before.
  bool SetDownloadScheduled(bool scheduled) { return Write(mDownloadScheduled, scheduled); }
  /// The lock that tells other processes of its download. Once there is one, `path` does not matter.
  std::shared_ptr<FileLock> GetFileLock(const std::string& path);
  void DestroyFileLock() { Write(mFileLock, std::shared_ptr<FileLock>()); }

 private:
  static constexpr int kDownloadAttempts = 2;

  template <class Field>
  Field Read(const Field& field) const {
    const std::scoped_lock lock(mMutex);
    return field;
  }

  /// Answers the old value.
  template <class Field>
  Field Write(Field& field, Field value) const {
    const std::scoped_lock lock(mMutex);
    return std::exchange(field, std::move(value));
  }

  void ChangeSync(bool sync, bool request, bool updateFamily);
  void PassToCurrentCatalogue(VLFontSyncStatus status, bool updateFamily, VLError error);
  /// False, and nothing stored, when the status is no longer `expected`.
  bool StoreSyncStatusIf(VLFontSyncStatus expected, VLFontSyncStatus status);
  /// What `SetSyncStatus` does after the status is stored.
  void Announce(VLFontSyncStatus status, bool updateFamily, VLError error, bool changed = true);

  const std::string mId;
  const std::string mKey;

  mutable std::mutex mMutex;
  FontRecord mRecord;
  std::vector<std::string> mSimilarFontIds;
  FontTags mTags;
  bool mRecentlyAdded = false;
  int mIndex = kInNoFamily;
  VLFontSyncStatus mSyncStatus = VLFontSyncStatus::kNotSynced;
  mutable bool mValid = false;  ///< `IsReady` clears it when the data has gone.
  /// Rises with every `SetValid`, so that `IsReady` clears only the validity that it checked.
  std::uint64_t mValidity = 0;
  bool mDirty = false;
  bool mDownloadScheduled = false;
  int mRetryCount = kDownloadAttempts;
  std::shared_ptr<FileLock> mFileLock;
};

}  // namespace vl
