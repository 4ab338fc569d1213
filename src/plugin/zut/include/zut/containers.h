#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "zut/holders.h"

// Client objects inside host containers: data stores that the font engine reads, and streams that it writes.

/// A host container with the methods that were bound for it.
struct ZutInterfaceRef {
  ZutInterfaceRef() = default;
  explicit ZutInterfaceRef(ZUTContainer* handle) : container(handle) {}

  explicit operator bool() const { return static_cast<bool>(container); }

  ZutHolder<ZUTContainer> container;
  const ZUTProc* methods = nullptr;  ///< In the order of the interface; valid until `ZutTerminate`.
};

/// Objects of derived classes live in the host's memory, because a host container decides when they die.
/// Create them while the client is bound.
class CZUTVirtualClientBase {
 public:
  virtual ~CZUTVirtualClientBase() = default;

  static void* operator new(std::size_t size);
  static void operator delete(void* object);
};

/// Bytes lent to the engine, which calls `release` with `owner` once it has finished with them.
struct ZUTBlock {
  void* owner = nullptr;
  ZUTReleaseProc release = nullptr;
  const char* data = nullptr;
  std::size_t length = 0;

  /// A block that keeps `keeper` alive.
  static ZUTBlock Sharing(std::shared_ptr<const void> keeper, std::string_view bytes);
};

/// Called on whatever thread the engine reads from.
class ZUTDataStoreImpl : public CZUTVirtualClientBase {
 public:
  /// Lends everything from `offset` on. The block stays empty when there is nothing.
  virtual CZUTError GetBlock(ZUTBlock& block, std::uint64_t offset) = 0;
};

class ZUTSizedDataStoreImpl : public ZUTDataStoreImpl {
 public:
  virtual std::uint64_t GetSize() const = 0;
};

class ZUTClientSimpleStream : public CZUTVirtualClientBase {
 public:
  virtual CZUTError Read(std::size_t& count, std::span<char> buffer) = 0;
  virtual CZUTError Write(std::string_view bytes) = 0;
};

/// The container owns the store. On failure the answer is empty and the store is destroyed.
ZutInterfaceRef ZutNewDataStoreContainer(std::unique_ptr<ZUTDataStoreImpl> store, void* extra = nullptr);

bool ZutHasStreamFactory();

/// The container owns the stream. Empty on failure.
ZutInterfaceRef ZutNewClientSimpleStream(std::unique_ptr<ZUTClientSimpleStream> stream);

/// Each fills `methods`, or empties the reference when the container lacks one of them.
void ZutBindSimpleStream(ZutInterfaceRef& stream);
void ZutBindDataStore(ZutInterfaceRef& store);
