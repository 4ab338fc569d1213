#pragma once

#include <string>

namespace vl {

/// All that the caches know of the font model. Each call comes on the thread that changed the cache, under the cache
/// manager's lock; it may call the cache again.
class CacheListener {
 public:
  virtual ~CacheListener() = default;

  /// The font's engine dictionary is no longer to be had from memory.
  virtual void OnFontRemoved(const std::string& key) = 0;

  /// The used-fonts cache has deleted the font's file, or tried to.
  virtual void OnFileDeleted(const std::string& key) = 0;

  /// The used-fonts cache could not take the font into memory.
  virtual void OnNoRoomInMemory(const std::string& key) = 0;
};

}  // namespace vl
