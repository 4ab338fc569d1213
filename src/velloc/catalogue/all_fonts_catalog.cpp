#include "catalogue/all_fonts_catalog.h"

#include "catalogue/catalog_store.h"
#include "catalogue/client_notifier.h"
#include "catalogue/featured_font_manager.h"
#include "catalogue/font_caches.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_map_tables.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/utils.h"

namespace vl {
namespace {

using plexar::serialize::JsonValue;

constexpr std::string_view kLogComponent = "VLFontManager";

void AnnounceReady(const FontManager& manager) {
  if (manager.IsStopping()) return;
  if (HasFailedFatally()) {
    VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Not setting status Done_Initialized as error was set");
  } else {
    SetVlStatus(VLStatusCode::Done_Initialized);
  }
}

CatalogText AcceptNewCatalog(FontManager& manager, std::string answer) {
  CatalogText catalog = CatalogText::FromAnswer(std::move(answer));
  if (catalog.cameInGzip) VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: DecompressGzip was successful");
  if (manager.IsReinitializing()) {
    VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: RefreshToken case");
    VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: sending font set updated callback");
    manager.Notifier().SendFontSetUpdateCallBack({});
    VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: deleting FontRepo instance and recreating");
    FontRepo::DeleteInstance();
    VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: FontRepo refresh done");
  }
  return catalog;
}

/// None when there is nothing to process: the tables in use are still good, or the stored copy is not.
std::optional<CatalogText> ReuseStoredCatalog(FontManager& manager) {
  CatalogStore& store = manager.Catalogs();
  store.ReleaseJsonLock();
  const std::size_t fontsInUse = manager.Lookup().CountFonts();
  VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: mPostScriptNameFontMap size is", fontsInUse);
  if (fontsInUse != 0 && manager.IsReinitializing()) {
    VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: mPostScriptNameFontMap is already present hence returning from here");
    manager.EndReinitializing();
    AnnounceReady(manager);
    return std::nullopt;
  }

  VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: Going to open Local catalog file at ", store.GetCatalogFilePath());
  const bool exists = utils::FileExists(store.GetCatalogFilePath());
  if (CatalogText catalog = store.ReadStoredCatalog(); !catalog.gzip.empty()) return catalog;
  if (IsVLBackgroundTerminated()) return std::nullopt;

  if (!exists) {
    VL_LOG(VL_TRACE,
           "ReceivedAllFontsInfo: library json file open failed, retry downloading of library json from server");
  }
  store.RemoveStoredCatalog();
  if (store.RetryCatalog()) {
    VL_LOG(VL_INFO,
           exists
               ? "ReceivedAllFontsInfo: Decompression unsuccessful : retry downloading families json"
               : "FontManager::ReceivedAllFontsInfo: catalog json not found on disk : retry downloading catalog json");
  }
  return std::nullopt;
}

void RetryOrGiveUp(CatalogStore& store) {
  VL_LOG(VL_INFO,
         "ReceivedAllFontsInfo: JsonDecode was unsuccessful,  Empty or invalid json; remove file from disk and retry "
         "downloading it");
  store.ReleaseJsonLock();
  if (!store.RetryCatalog()) return store.GiveUp("Exception occurred while parsing the fonts info json.");
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: JsonDecode unsuccessful: retry downloading fonts info json.");
  VL_LOG(VL_INFO, "FontManager::ReceivedAllFontsInfo: Add a new task to get the json again");
}

/// The entry's texts are the record's own. Also enters the prefix of a variable font.
FontMapTables::Entry CreateAllFontMapFromJson(const JsonValue& record, FontLookup& lookup) {
  const JsonValue prefix = record["variations_postscript_name_prefix"];
  const FontMapTables::Entry entry{.postScriptName = record["postscript_name"].GetString(),
                                   .fontId = record["sync_font_id"].GetString(),
                                   .fileSize = record["sync_font_size"].GetUInt32(),
                                   .isVariable = prefix.GetType() == JsonValue::Type::kString};
  if (entry.isVariable) lookup.AddVariationPrefix(std::string(prefix.GetString()), std::string(entry.postScriptName));
  return entry;
}

/// None when the library terminates meanwhile.
std::optional<std::vector<FontMapTables::Entry>> ReadEntries(const JsonValue::List& records, FontLookup& lookup) {
  std::vector<FontMapTables::Entry> entries;
  entries.reserve(records.size());
  for (const JsonValue& record : records) {
    if (record.GetType() == JsonValue::Type::kNull) {
      VL_LOG(VL_ERROR, "Json value is NULL!");
    } else {
      entries.push_back(CreateAllFontMapFromJson(record, lookup));
    }
    if (IsVLBackgroundTerminated()) return std::nullopt;
  }
  return entries;
}

void Install(FontManager& manager, std::span<const FontMapTables::Entry> entries) {
  manager.Featured().InitWithFontRepo(FontRepo::GetInstance());
  manager.Lookup().SetTables(std::make_shared<FontMapTables>(entries, manager.Config()->folders.metadata));

  const std::uint64_t size = manager.Catalogs().GetCatalogMetadataSize();
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Metadata size is ", size);
  if (CacheManager* cache = manager.Caches().UsedFonts()) manager.Caches().ReserveForMetadata(*cache, size);
  manager.Catalogs().SetJsonRetryCount(CatalogStore::kRetries);
  AnnounceReady(manager);
}

}  // namespace

void ReceivedAllFontsInfo(FontManager& manager, std::string answer) {
  VL_LOG(VL_TRACE, "ReceivedAllFontsInfo: Begin processing all fonts info json.");
  CatalogStore& store = manager.Catalogs();
  const bool isNew = !answer.empty();
  auto catalog = isNew ? AcceptNewCatalog(manager, std::move(answer)) : ReuseStoredCatalog(manager);
  if (!catalog) return;

  const auto records = catalog->TakeRecords();
  if (!records) return RetryOrGiveUp(store);
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: JsonDecode was successful");
  try {
    const auto entries = ReadEntries(*records, manager.Lookup());
    if (!entries) {
      VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Velloc thread stopped hence returning");
      ReportError({.code = VLErrorCode::Error_JsonParseError, .text = "Velloc thread stopped!", .fatal = true});
      return store.ReleaseJsonLock();
    }
    VL_LOG(VL_INFO, "ReceivedAllFontsInfo: flatbuffers have been created");
    if (isNew) {
      VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Going to save json on disk");
      store.SaveJsonToDisk(*catalog);
    }
    store.ReleaseJsonLock();
    Install(manager, *entries);
  } catch (const std::exception&) {
    store.ReleaseJsonLock();
    // Return at once: a client that refreshes on the error clears it, and the library would then seem ready.
    return store.GiveUp("Exception in parsing the fonts info JSON!");
  }
  AnnounceReady(manager);  // Clients hear it a second time.
  VL_LOG(VL_TRACE, "FontManager::ReceivedAllFontsInfo: End processing all fonts info json.");
}

}  // namespace vl
