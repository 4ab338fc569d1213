#include "storage/cache_manager.h"

#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/cache_layout.h"
#include "storage/file.h"
#include "storage/utils.h"

namespace vl {
namespace {

using utils::GetFontKey;

constexpr std::string_view kLogComponent = "CacheManager";

bool HasDisk(CacheManager::Levels levels) { return levels != CacheManager::Levels::kMemory; }
bool HasMemory(CacheManager::Levels levels) { return levels != CacheManager::Levels::kDisk; }

/// Counts a scope.
class Nesting {
 public:
  explicit Nesting(int& depth) : mDepth(++depth) {}
  ~Nesting() { --mDepth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  bool IsOutermost() const { return mDepth == 1; }

 private:
  int& mDepth;
};

}  // namespace

CacheManager::CacheManager(const Settings& settings, CacheListener& listener)
    : mKind(settings.kind),
      mCacheFolder(settings.cacheFolder),
      mListener(listener),
      mDisk(settings.diskCapacity, settings.fontsFolder, settings.maximumFonts,
            mKind == Kind::kUsedFonts ? &listener : nullptr),
      mMemory(settings.memoryCapacity, listener) {}

/// For every operation that can write or call the listener. Clients answer a fatal status with a refresh, which must
/// not find the cache locked.
template <class Operation>
auto CacheManager::RunAndAnnounceFailure(Operation operation) {
  std::invoke_result_t<Operation> result;
  bool failedFatally = false;
  {
    const std::scoped_lock lock(mMutex);
    const Nesting nesting(mWritingDepth);
    result = operation();
    failedFatally = nesting.IsOutermost() && mDisk.TakeFatalFailure();
  }
  if (failedFatally) SetVlStatus(VLStatusCode::Error_Encountered);
  return result;
}

SVBaseRef CacheManager::CreateFont(const std::string& fontId, std::shared_ptr<const std::string> bytes) const {
  return CreateSharvelFontDict(mDataStores, GetFontKey(fontId), std::move(bytes));
}

SVBaseRef CacheManager::Fetch(const std::string& fontId) {
  return RunAndAnnounceFailure([&]() -> SVBaseRef {
    const std::string key = GetFontKey(fontId);
    VL_LOG(VL_TRACE, "CacheManager::Fetch() called for: ", fontId, ", fontID ", key);
    SVBaseRef held = mMemory.Index().Get(key);
    const std::string fileName = mDisk.Index().Get(key);
    if (held) {
      VL_LOG(VL_INFO, "CacheManager:Fetch - font found in MemCache: ", fontId);
      if (fileName.empty()) StreamFontAndAddToDiskCache(fontId, held);
      return held;
    }
    if (fileName.empty()) {
      VL_LOG(VL_INFO, "CacheManager:Fetch - font not found in DiskCache: ", fontId);
      return {};
    }
    VL_LOG(VL_INFO, "CacheManager:Fetch - font found in DiskCache: ", fontId);
    return CreateFontAndAddToMemCache(fontId, fileName);
  });
}

SVBaseRef CacheManager::CreateFontAndAddToMemCache(const std::string& fontId, const std::string& fileName) {
  VL_LOG(VL_TRACE, "CacheManager::CreateFontAndAddToMemCache called for: ", fontId);
  const auto bytes = std::make_shared<const std::string>(File(Folder() + fileName).Read(kLargestFontFile));
  if (bytes->empty()) return {};
  SVBaseRef dictionary = CreateFont(fontId, bytes);
  if (!dictionary) {
    VL_LOG(VL_ERROR, "CacheManager::CreateFontAndAddToMemCache: could not create Sharvel dict for nbID: ", fontId);
    return {};
  }
  if (!mMemoryFull) InsertIntoMemory(GetFontKey(fontId), dictionary, bytes->size());
  return dictionary;
}

void CacheManager::StreamFontAndAddToDiskCache(const std::string& fontId, const SVBaseRef& dictionary) {
  VL_LOG(VL_TRACE, "CacheManager:StreamFontAndAddToDiskCache() called for nbID: ", fontId);
  const std::string bytes = StreamFont(dictionary);
  if (bytes.empty()) {
    VL_LOG(VL_DEBUG, "CacheManager::StreamFontAndAddToDiskCache : size is 0");
    return;
  }
  const std::string key = GetFontKey(fontId);
  mDisk.UpdateFontCount(DownloadName(key));
  if (mForce || (mDisk.Index().HasRoomFor(bytes.size()) && !mDisk.IsNumberOfPhysicalFontsFull())) {
    mDisk.AddFile(key, key, bytes.size(), bytes);
  }
}

bool CacheManager::Insert(const std::string& fontId, const SVBaseRef& dictionary, std::string_view bytes, bool force,
                          Levels levels) {
  const std::string key = GetFontKey(fontId);
  if (key.empty()) return false;
  return RunAndAnnounceFailure([&] {
    mForce = force;
    if (force) mDiskFull = mMemoryFull = false;

    const bool inMemory = HasMemory(levels) && InsertIntoMemory(key, dictionary, bytes.size());
    if (HasMemory(levels) && !inMemory && mKind == Kind::kUsedFonts) {
      VL_LOG(VL_TRACE, "Sending DeletionCallback for nbID : ", fontId);
      mListener.OnNoRoomInMemory(key);
      return false;
    }
    if (mDiskFull) return inMemory;
    const bool onDisk = HasDisk(levels) && InsertOntoDisk(key, bytes);
    SendDeletionCallback();
    return inMemory || onDisk;
  });
}

bool CacheManager::InsertIntoMemory(const std::string& key, const SVBaseRef& dictionary, std::uint64_t size) {
  if (mForce || mMemory.Index().HasRoomFor(size)) return mMemory.AddFont(key, dictionary, size);
  mMemoryFull = true;
  return false;
}

bool CacheManager::InsertOntoDisk(const std::string& key, std::string_view bytes) {
  mDisk.UpdateFontCount(DownloadName(key));
  if (mForce || (mDisk.Index().HasRoomFor(bytes.size()) && !mDisk.IsNumberOfFontsFull())) {
    return mDisk.AddFile(key, key, bytes.size(), bytes);
  }
  mDiskFull = true;
  return false;
}

bool CacheManager::InsertFile(const std::string& fileName, std::uint64_t size, bool force) {
  return RunAndAnnounceFailure([&] {
    mDisk.UpdateFontCount(DownloadName(fileName));
    const bool wanted = size != 0 && (force || (mDisk.Index().HasRoomFor(size) && !mDisk.IsNumberOfFontsFull()));
    const bool added = wanted && mDisk.AddFile(fileName, fileName, size, std::nullopt);
    SendDeletionCallback();
    return added;
  });
}

bool CacheManager::Erase(const std::string& fontId, const std::string& fileName, Levels levels) {
  return RunAndAnnounceFailure([&] {
    VL_LOG(VL_TRACE, "CacheManager::Erase() called for key ", fontId, "and filename is ", fileName);
    const std::string key = GetFontKey(fontId);
    if (key.empty()) VL_LOG(VL_ERROR, "CacheManager::Erase : cacheKey is empty");
    const bool deleted = HasDisk(levels) && mDisk.Index().Find(key) && mDisk.DeleteFromDisk(key, fileName);
    if (HasMemory(levels)) mMemory.DeleteFromMemory(key);
    return deleted || HasMemory(levels);
  });
}

bool CacheManager::EraseIfMissing(const std::string& fontId) {
  const std::string key = GetFontKey(fontId);
  return RunAndAnnounceFailure([&] { return !utils::FileExists(Folder() + key) && Erase(fontId, key, Levels::kDisk); });
}

bool CacheManager::Clear(VLPurgeKind kind) {
  if (kind > VLPurgeKind::kEverything) return true;
  return RunAndAnnounceFailure([&] {
    const bool cleared = ClearLevels(kind);
    SendDeletionCallback();
    return cleared;
  });
}

bool CacheManager::ClearLevels(VLPurgeKind kind) {
  bool cleared = true;
  if (kind != VLPurgeKind::kDisk) cleared &= mMemory.Clear();
  if (kind != VLPurgeKind::kMemory) cleared &= mDisk.Clear(/*removePinned=*/kind == VLPurgeKind::kMemoryAndDisk);
  if (kind == VLPurgeKind::kEverything) cleared &= utils::RemoveDirectory(mCacheFolder);
  return cleared;
}

void CacheManager::SendDeletionCallback() {
  // Taken out first: the listener may drop further fonts.
  const std::vector<std::string> keys = mMemory.TakeRemovedKeys();
  if (mKind == Kind::kUsedFonts) return;
  for (const std::string& key : keys) {
    if (mDisk.Index().Find(key) || mMemory.Index().Find(key)) continue;
    VL_LOG(VL_INFO, "CacheManager::SendDeletionCallback() for : ", key);
    if (!key.empty()) mListener.OnFontRemoved(key);
  }
}

void CacheManager::RemoveFromMemCache(const std::string& fontId) {
  VL_LOG(VL_TRACE, "CacheManager::RemoveFromMemCache called for: ", fontId);
  const std::string key = GetFontKey(fontId);
  const std::scoped_lock lock(mMutex);
  mMemory.Index().Remove(key);
  mDataStores->RemoveFromMemDataStoreMap(key);
}

void CacheManager::Touch(const std::string& fontId) {
  const std::string key = GetFontKey(fontId);
  const std::scoped_lock lock(mMutex);
  mDisk.Index().MoveToFront(key);
  mMemory.Index().MoveToFront(key);
}

bool CacheManager::FindInDiskCache(const std::string& fontId) const {
  const std::scoped_lock lock(mMutex);
  return mDisk.Index().Find(GetFontKey(fontId)) != nullptr;
}

bool CacheManager::FindInMemCache(const std::string& fontId) const {
  const std::scoped_lock lock(mMutex);
  return mMemory.Index().Find(GetFontKey(fontId)) != nullptr;
}

std::uint64_t CacheManager::GetFontFileSize(const std::string& fontId) const {
  const std::scoped_lock lock(mMutex);
  const auto* entry = mDisk.Index().Find(GetFontKey(fontId));
  return entry ? entry->size : 0;
}

bool CacheManager::HasSpaceFor(std::uint64_t size) const {
  const std::scoped_lock lock(mMutex);
  return !mDisk.IsNumberOfPhysicalFontsFull() && (mDisk.Index().HasRoomFor(size) || mMemory.Index().HasRoomFor(size));
}

std::size_t CacheManager::GetNumberOfFonts() const {
  const std::scoped_lock lock(mMutex);
  return mDisk.Index().Count() + mDisk.CountDownloads();
}

void CacheManager::AdaptCapacity(std::int64_t memoryDelta, std::int64_t diskDelta) {
  const std::scoped_lock lock(mMutex);
  mMemory.Index().AdaptCapacity(memoryDelta);
  mDisk.Index().AdaptCapacity(diskDelta);
}

void CacheManager::InsertFontCount(const std::string& name) {
  VL_LOG(VL_TRACE, "InsertFontCount called for key ", name);
  mDisk.InsertFontCount(name);
}

void CacheManager::RemoveFontCount(const std::string& name) {
  VL_LOG(VL_TRACE, "RemoveFontCount called for key ", name);
  mDisk.UpdateFontCount(name);
}

}  // namespace vl
