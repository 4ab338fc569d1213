/*
 * Hands font bytes to the engine through a data store and collects them again through a stream. A
 * MemDataStore enters itself in the shared map, through which its bytes can be dropped while the
 * engine still holds the store. The map's one mutex guards both the entries and the bytes of the
 * stores.
 */
#include "storage/engine_fonts.h"

#include "zut/font_engine.h"

namespace vl {
namespace {

class SimpleOutputStream final : public ZUTClientSimpleStream {
 public:
  explicit SimpleOutputStream(std::string& sink) : mSink(sink) {}

  CZUTError Read(std::size_t& count, std::span<char>) override {
    count = 0;
    return {};
  }

  // The handler covers the whole body, so a failed allocation reaches the engine as an error value
  // and not as an exception.
  CZUTError Write(std::string_view bytes) override try {
    mSink += bytes;
    return {};
  } catch (const std::exception&) {
    return {"Error occurred while writing data to stream", "Velloc"};
  }

 private:
  std::string& mSink;
};

}  // namespace

void MemDataStoreMap::RemoveFromMemDataStoreMap(const std::string& key) {
  const std::scoped_lock lock(mMutex);
  // The pointer is still valid here, because a store's destructor needs the same mutex before it
  // can finish.
  if (const auto entry = mStores.extract(key)) entry.mapped()->mBytes.reset();
}

// The bytes must not be null. mSize is declared before mBytes, so the size is read before the
// pointer is moved away.
MemDataStore::MemDataStore(std::shared_ptr<MemDataStoreMap> map, std::string key,
                           std::shared_ptr<const std::string> bytes)
    : mMap(std::move(map)), mKey(std::move(key)), mSize(bytes->size()), mBytes(std::move(bytes)) {
  const std::scoped_lock lock(mMap->mMutex);
  mMap->mStores.try_emplace(mKey, this);
}

MemDataStore::~MemDataStore() {
  const std::scoped_lock lock(mMap->mMutex);
  const auto entry = mMap->mStores.find(mKey);
  // A store that came second under its key was never entered, and must not remove the first one's
  // entry.
  if (entry != mMap->mStores.end() && entry->second == this) mMap->mStores.erase(entry);
}

std::shared_ptr<const std::string> MemDataStore::Bytes() const {
  const std::scoped_lock lock(mMap->mMutex);
  return mBytes;
}

bool MemDataStore::IsValid() const { return mSize > 0 && Bytes(); }

CZUTError MemDataStore::GetBlock(ZUTBlock& block, std::uint64_t offset) {
  // The local reference keeps the bytes alive if they are dropped meanwhile. For 10 bytes, offset
  // 4 gives a block of the last 6, and offset 10 an empty block without an error.
  const auto bytes = Bytes();
  block = bytes && offset < mSize ? ZUTBlock::Sharing(bytes, std::string_view(*bytes).substr(offset)) : ZUTBlock();
  return {};
}

SVBaseRef CreateSharvelFontDict(std::shared_ptr<MemDataStoreMap> map, const std::string& key,
                                std::shared_ptr<const std::string> bytes) {
  const ZutInterfaceRef store =
      ZutNewDataStoreContainer(std::make_unique<MemDataStore>(std::move(map), key, std::move(bytes)));
  return SVFontDictNewFont(store, SVNewFontSet());
}

std::string StreamFont(const SVBaseRef& dictionary) {
  std::string bytes;
  ZutInterfaceRef stream = ZutNewClientSimpleStream(std::make_unique<SimpleOutputStream>(bytes));
  ZutBindSimpleStream(stream);
  // Output that broke off midway is discarded, so a partial font never reaches the caller.
  if (!stream || !SVFontDictStreamFont(dictionary, stream)) bytes.clear();
  return bytes;
}

}  // namespace vl
