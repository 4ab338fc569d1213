#include "catalogue/catalog_store.h"

#include <fmt/chrono.h>

#include "catalogue/all_fonts_catalog.h"
#include "catalogue/families_catalog.h"
#include "catalogue/font_manager.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/task_execution.h"
#include "storage/cache_layout.h"
#include "storage/file.h"
#include "storage/gzip.h"
#include "storage/utils.h"

namespace vl {
namespace {

using plexar::serialize::JsonDecode;
using plexar::serialize::JsonValue;

constexpr std::string_view kLogComponent = "VLFontManager";

/// The metadata file holds an entitlement per client; a longer one is damaged.
constexpr std::uint64_t kLargestMetadataFile = 1 << 20;

/// Unlike `strftime`, this does not follow the process's locale.
std::string HttpDate(os::WallTimePoint time) {
  return fmt::format("{:%a, %d %b %Y %H:%M:%S} GMT", os::ToUniversalTime(time));
}

/// Empty when there is no such file. Only a file has a date worth asking with: the copy that is read must be it.
std::string GetJsonLastQueryTime(const std::string& path) {
  VL_LOG(VL_TRACE, "FontManager::GetJsonLastQueryTime called.");
  VL_LOG(VL_INFO, "Querying time for file: ", path);
  const auto file = os::Inspect(path);
  if (!file || !file->isRegularFile) return {};
  std::string date = HttpDate(file->modified);
  VL_LOG(VL_INFO, "File date and time: ", date);
  return date;
}

/// Empty when the file is missing or of another shape.
JsonValue::Map ReadMetadata(const std::string& path) {
  const auto value = utils::FileExists(path) ? JsonDecode(File(path).Read(kLargestMetadataFile)) : std::nullopt;
  return value && value->GetType() == JsonValue::Type::kObject ? value->GetMap() : JsonValue::Map();
}

}  // namespace

CatalogText CatalogText::FromAnswer(std::string answer) {
  if (std::string json; utils::DecompressGzip(answer, json))
    return {.json = std::move(json), .gzip = std::move(answer), .cameInGzip = true};

  VL_LOG(VL_INFO, "FontManager::SaveJsonToDisk: Compressing families json for writing to disk.");
  CatalogText catalog{.json = std::move(answer)};
  if (!utils::CompressToGzip(catalog.json, catalog.gzip)) {
    VL_LOG(VL_ERROR, "FontManager::SaveJsonToDisk: Compression unsuccessful; Not able to write Json to disk.");
    catalog.gzip.clear();
  }
  return catalog;
}

std::optional<JsonValue::List> CatalogText::TakeRecords() {
  const auto value = JsonDecode(std::move(json));
  if (!value) return std::nullopt;
  return value->GetType() == JsonValue::Type::kList ? value->GetList() : JsonValue::List();
}

std::error_code CatalogStore::ConstructCatalogDir(const std::string& schema, const std::string& locale) {
  // Without a cache mode there is no metadata folder, and the path would lead into the working folder.
  const std::string metadata = mManager.Config()->folders.metadata;
  const std::string folder = metadata.empty() ? "" : metadata + "." + schema + "/." + locale + "/";
  mCatalogFolder.Set(folder);
  const std::error_code error =
      folder.empty() ? std::make_error_code(std::errc::invalid_argument) : utils::CreateSubDirectories(folder);
  if (error) VL_LOG(VL_ERROR, "FontManager::ConstructCatalogDir: Create directory ", folder, " failed!!");
  return error;
}

std::string CatalogStore::GetCatalogFilePath() const {
  const std::string folder = mCatalogFolder.Get();
  if (folder.empty()) return {};
  const auto config = mManager.Config();
  return folder + (config->HasMode(cache_mode::kCloudFonts) ? ".nb" : ".fi_catalog") + "_" + config->params.trackingID;
}

std::string CatalogStore::MetadataFilePath() const { return mManager.Config()->folders.metadata + ".md"; }

void CatalogStore::UpdateCacheMetadata(const std::string& entitlement) {
  if (entitlement.empty()) return;
  JsonValue::Map members = ReadMetadata(MetadataFilePath());
  JsonValue& stored = members[mManager.Config()->params.trackingID + "_user_entitlement"];
  if (stored.GetType() == JsonValue::Type::kString && stored.GetString() == entitlement) return;

  RemoveStoredCatalog();
  stored = JsonValue(entitlement);
  File(MetadataFilePath()).Write(JsonEncode(JsonValue(members)));
}

std::uint64_t CatalogStore::GetCatalogMetadataSize() const {
  return utils::GetFileSize(GetCatalogFilePath()) + utils::GetFileSize(MetadataFilePath());
}

bool CatalogStore::GetCatalog(bool force) {
  VL_LOG(VL_TRACE, "FontManager::GetCatalog() called!");
  PlexarTechAdapter* adapter = mManager.Adapter();
  if (!adapter || GetVlStatus() == VLStatusCode::Uninitialized) {
    VL_LOG(VL_DEBUG, "GetCatalog() returns false!");
    return false;
  }
  const std::string modifiedSince = force ? "" : GetJsonLastQueryTime(GetCatalogFilePath());
  VL_LOG(VL_INFO, "Adding task for GetCatalogJson to the task list!");
  mManager.Post({[this, adapter, modifiedSince] {
    adapter->Catalog().GetCatalogJson(modifiedSince, std::bind_front(&CatalogStore::HandleAnswer, this));
  }});
  return true;
}

void CatalogStore::HandleAnswer(std::string answer) {
  const auto config = mManager.Config();
  if (config->HasMode(cache_mode::kCloudFonts)) {
    mManager.Families().StartCatalogParserThread(std::move(answer));
  } else if (config->HasMode(cache_mode::kUsedFonts)) {
    ReceivedAllFontsInfo(mManager, std::move(answer));
  } else {
    ReleaseJsonLock();
  }
}

CatalogText CatalogStore::ReadStoredCatalog() const {
  const std::string path = GetCatalogFilePath();
  CatalogText catalog{.gzip = path.empty() ? "" : File(path).Read(utils::kDecompressionLimit)};
  // Text whose checksum is wrong can still be JSON, with a wrong name or id in it.
  if (!utils::DecompressGzip(catalog.gzip, catalog.json)) return {};
  return catalog;
}

void CatalogStore::SaveJsonToDisk(const CatalogText& catalog) const {
  const std::string path = GetCatalogFilePath();
  VL_LOG(VL_INFO, "SaveJsonToDisk: started for path ", path);
  if (catalog.gzip.empty()) {
    VL_LOG(VL_INFO, "SaveJsonToDisk: ended as data is empty for path ", path);
  } else if (path.empty() || !File(path).Write(catalog.gzip)) {
    VL_LOG(VL_ERROR, "FontManager::SaveJsonToDisk: Not able to write Json to disk. ");
  }
}

void CatalogStore::RemoveStoredCatalog() const {
  const std::string path = GetCatalogFilePath();
  if (utils::RemoveFile(path) || !utils::DirectoryExists(path)) return;
  // A folder cannot be removed as a file, and would stand in the way of every later copy.
  std::string aside;
  if (const auto error = os::SetAsideObstacle(path, &aside)) {
    VL_LOG(VL_ERROR, "RemoveStoredCatalog: cannot set aside the folder ", path, ": ", error.message());
  } else {
    VL_LOG(VL_WARN, "RemoveStoredCatalog: a folder stood in the place of the catalogue; it is kept as ", aside);
  }
}

void CatalogStore::SetStoredCatalogAside() const {
  const std::string path = GetCatalogFilePath();
  if (path.empty() || !utils::FileExists(path)) return;
  const std::string aside = path + ".damaged";
  if (const auto error = os::Replace(path, aside)) {
    VL_LOG(VL_ERROR, "SetStoredCatalogAside: cannot keep ", path, " as ", aside, ": ", error.message());
    return RemoveStoredCatalog();
  }
  VL_LOG(VL_WARN, "SetStoredCatalogAside: the stored catalogue is kept as ", aside);
}

std::shared_ptr<FileLock> CatalogStore::JsonDownloadLock() {
  VL_LOG(VL_TRACE, "JsonDownloadLock: Acquiring FontManager lock");
  const auto lock = mManager.Lock();
  VL_LOG(VL_TRACE, "JsonDownloadLock: Acquired FontManager lock");
  if (!mDownloadLock) mDownloadLock = std::make_shared<FileLock>(DownloadName(GetCatalogFilePath()));
  VL_LOG(VL_TRACE, "JsonDownloadLock: Released FontManager lock");
  return mDownloadLock;
}

void CatalogStore::ReleaseJsonLock() {
  VL_LOG(VL_TRACE, "ReleaseJsonLock: Acquiring FontManager lock");
  const auto lock = mManager.Lock();
  mDownloadLock.reset();
  VL_LOG(VL_TRACE, "ReleaseJsonLock: Released FontManager lock");
}

bool CatalogStore::DecRetryCountForJson() {
  const auto lock = mManager.Lock();
  VL_LOG(VL_TRACE, "DecRetryCountForJson: Acquiring FontManager lock, RetryCount for Json =", mRetryCount);
  if (mRetryCount == 0) return false;
  --mRetryCount;
  return true;
}

bool CatalogStore::RetryCatalog(StoredCopy storedCopy) {
  if (!DecRetryCountForJson()) return false;
  storedCopy == StoredCopy::kSetAside ? SetStoredCatalogAside() : RemoveStoredCatalog();
  if (!IsVLBackgroundTerminated()) mManager.StartJob([this] { GetCatalog(/*force=*/false); });
  return true;
}

void CatalogStore::SetJsonRetryCount(int count) {
  const auto lock = mManager.Lock();
  mRetryCount = count;
}

void CatalogStore::GiveUp(const std::string& complaint) const {
  VL_LOG(VL_ERROR, complaint);
  if (GetFatalError()) return;
  RemoveStoredCatalog();
  // Where the folder refuses the lock file, no copy can be read or stored, however often it is fetched. The probe's
  // lock file is gone again before the clients hear of the error.
  const std::string lockFile = GetCatalogFilePath() + std::string(kLockSuffix);
  const std::error_code refused = [&] {
    const os::FileLock probe(lockFile);
    return probe.IsOpen() ? std::error_code() : probe.Error();
  }();
  const VLErrorCode code = refused ? utils::ErrorCodeOfFailedChange(refused, VLErrorCode::Error_JsonParseError)
                                   : VLErrorCode::Error_JsonParseError;
  ReportError({.code = code,
               .text = code == VLErrorCode::Error_JsonParseError
                           ? complaint
                           : "CatalogStore::GiveUp - cannot create " + lockFile + ": " + refused.message(),
               .fatal = true});
}

}  // namespace vl
