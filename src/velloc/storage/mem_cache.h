#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/cache_listener.h"
#include "storage/lru_index.h"
#include "zut/holders.h"

namespace vl {

/// Engine font dictionaries, bounded by the bytes of their font files; the least recently used go first.
/// One thread at a time.
class MemCache {
 public:
  MemCache(std::uint64_t capacity, CacheListener& listener);

  LRUIndex<SVBaseRef>& Index() { return mIndex; }
  const LRUIndex<SVBaseRef>& Index() const { return mIndex; }

  /// Evicts as needed. A usable dictionary that the key has already stays.
  bool AddFont(const std::string& key, const SVBaseRef& dictionary, std::uint64_t size);

  /// Tells the listener, then drops the entry. False, and nothing changes, once the library is terminating.
  bool DeleteFromMemory(std::string key);

  /// True when no font is left.
  bool Clear();

  /// The keys that `DeleteFromMemory` has dropped since the last call.
  std::vector<std::string> TakeRemovedKeys() { return std::exchange(mRemovedKeys, {}); }

 private:
  bool EvictOne();

  CacheListener& mListener;
  LRUIndex<SVBaseRef> mIndex;
  std::vector<std::string> mRemovedKeys;
};

}  // namespace vl
