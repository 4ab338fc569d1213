#pragma once

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "nimbra/json.h"
#include "runtime/guarded.h"
#include "storage/file_lock.h"

namespace vl {

class FontManager;

/// A catalogue in both of its forms.
struct CatalogText {
  /// From the service's answer, which may be plain or in gzip.
  static CatalogText FromAnswer(std::string answer);

  /// The records of the top-level list; none of them when it is no list. None when the text is not JSON.
  /// Uses `json` up.
  std::optional<plexar::serialize::JsonValue::List> TakeRecords();

  std::string json;
  std::string gzip;
  bool cameInGzip = false;
};

/// Asks for the catalogue and keeps the stored copy, which all processes of a user share. Any thread.
class CatalogStore {
 public:
  static constexpr int kRetries = 3;

  explicit CatalogStore(FontManager& manager) : mManager(manager) {}

  /// Chooses and creates the catalogue's folder.
  std::error_code ConstructCatalogDir(const std::string& schema, const std::string& locale);
  /// Empty until the folder is chosen.
  std::string GetCatalogFilePath() const;

  /// Records the user's entitlement. When it is a new one, the stored catalogue is dropped.
  void UpdateCacheMetadata(const std::string& entitlement);
  /// The bytes that the catalogue and the record of entitlements take on disk.
  std::uint64_t GetCatalogMetadataSize() const;

  /// Posts the request; unless `force`, the service may answer that the stored copy is still good.
  /// The answer goes to the processing that the cache mode asks for.
  bool GetCatalog(bool force);

  /// Empty unless the whole file is sound.
  CatalogText ReadStoredCatalog() const;
  void SaveJsonToDisk(const CatalogText& catalog) const;
  void RemoveStoredCatalog() const;
  /// See `StoredCopy::kSetAside`. Removes the copy when it cannot be kept.
  void SetStoredCatalogAside() const;

  /// Held by the process that downloads the catalogue until it has stored it. Created on first use.
  std::shared_ptr<FileLock> JsonDownloadLock();
  void ReleaseJsonLock();

  /// What a retry does with the stored copy.
  enum class StoredCopy {
    kRemove,
    /// Keeps it beside as the catalogue file + ".damaged", in the place of one kept before, for whoever wants to look.
    kSetAside,
  };

  /// Drops the stored copy and asks again. False, and it does neither, after three times without a good catalogue.
  /// Release the download lock first: the new request takes it anew.
  bool RetryCatalog(StoredCopy storedCopy = StoredCopy::kRemove);
  void SetJsonRetryCount(int count);

  /// Drops the stored copy and reports a fatal parse error, unless a fatal error stands. When the catalogue's folder
  /// cannot be written, so that not even its lock file can be made, the fatal error is a failed disk write instead.
  void GiveUp(const std::string& complaint) const;

 private:
  std::string MetadataFilePath() const;
  bool DecRetryCountForJson();
  void HandleAnswer(std::string answer);

  FontManager& mManager;
  Guarded<std::string> mCatalogFolder;

  // Under the font manager's lock.
  std::shared_ptr<FileLock> mDownloadLock;
  int mRetryCount = kRetries;
};

}  // namespace vl
