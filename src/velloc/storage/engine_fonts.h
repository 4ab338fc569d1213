#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zut/containers.h"

// How font bytes reach the host's font engine, and come back from it.
namespace vl {

class MemDataStore;

/// Knows the live data store of each font, so that the font's bytes can be given back early. Any thread.
class MemDataStoreMap {
 public:
  /// Makes the key's store invalid at once. Its memory goes with the last block that the engine still reads.
  void RemoveFromMemDataStoreMap(const std::string& key);

 private:
  friend class MemDataStore;

  /// Also guards the bytes of every store.
  std::mutex mMutex;
  std::unordered_map<std::string, MemDataStore*> mStores;
};

/// A font's bytes, which the engine reads in place. While it lives it stands in the map under its key, unless another
/// store had that key first. Any thread.
class MemDataStore final : public ZUTSizedDataStoreImpl {
 public:
  MemDataStore(std::shared_ptr<MemDataStoreMap> map, std::string key, std::shared_ptr<const std::string> bytes);
  ~MemDataStore() override;

  bool IsValid() const;
  CZUTError GetBlock(ZUTBlock& block, std::uint64_t offset) override;
  std::uint64_t GetSize() const override { return mSize; }

 private:
  friend class MemDataStoreMap;

  std::shared_ptr<const std::string> Bytes() const;

  const std::shared_ptr<MemDataStoreMap> mMap;
  const std::string mKey;
  const std::uint64_t mSize;
  std::shared_ptr<const std::string> mBytes;
};

/// An engine dictionary over the bytes, which it keeps alive. Empty when the engine refuses them.
SVBaseRef CreateSharvelFontDict(std::shared_ptr<MemDataStoreMap> map, const std::string& key,
                                std::shared_ptr<const std::string> bytes);

/// The font file behind a dictionary. Empty when the engine cannot give all of it.
std::string StreamFont(const SVBaseRef& dictionary);

}  // namespace vl
