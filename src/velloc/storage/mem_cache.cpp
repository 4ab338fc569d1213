/*
 * Keeps font dictionaries within a byte budget by evicting from the old end of an LRU index.
 * Adding a font may evict several others, and each eviction takes the same path as an explicit
 * delete: listener first, then the index, then the list of removed keys. Once the library is
 * terminating, that path refuses, which also ends the loops built on it.
 */
#include "storage/mem_cache.h"

#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "zut/font_engine.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "MemCache";

}  // namespace

MemCache::MemCache(std::uint64_t capacity, CacheListener& listener) : mListener(listener), mIndex(capacity) {
  VL_LOG(VL_TRACE, "MemCache: Constructor called with capacity: ", capacity);
}

bool MemCache::AddFont(const std::string& key, const SVBaseRef& dictionary, std::uint64_t size) {
  // Refused up front, since evicting every other font would still not make room.
  if (size > mIndex.Capacity()) {
    VL_LOG(VL_WARN, "MemCache : Failed adding font : ", key, " of Size: ", size);
    return false;
  }
  if (const SVBaseRef held = mIndex.Get(key); held && SVFontDictIsUsable(held)) return true;
  // An unusable dictionary has to go first, because Add only moves a key that it already holds to
  // the front and would keep the old value.
  mIndex.Remove(key);

  // With capacity 100 and fonts of 60 (oldest) and 30, adding 50 evicts the 60 and stops, as 30 +
  // 50 fits.
  while (!mIndex.HasRoomFor(size)) {
    if (EvictOne()) continue;
    VL_LOG(VL_WARN, "MemCache: Failed adding fontId :", key, " of Size: ", size);
    return false;
  }
  VL_LOG(VL_INFO, "MemCache: Adding fontId in cache :", key);
  return mIndex.Add(key, dictionary, size);
}

bool MemCache::EvictOne() { return !mIndex.IsEmpty() && DeleteFromMemory(mIndex.LeastRecentlyUsed().key); }

// Takes the key by value: EvictOne passes the one inside the entry, which Remove destroys before
// the key is recorded.
bool MemCache::DeleteFromMemory(std::string key) {
  VL_LOG(VL_INFO, "MemCache: Destructing font from memory: ", key);
  if (!key.empty()) {
    if (IsVLBackgroundTerminated()) return false;
    mListener.OnFontRemoved(key);
  }
  mIndex.Remove(key);
  mRemovedKeys.push_back(std::move(key));
  return true;
}

bool MemCache::Clear() {
  while (EvictOne()) {
  }
  return mIndex.IsEmpty();
}

}  // namespace vl
