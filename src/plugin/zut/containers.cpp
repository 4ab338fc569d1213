#include "zut/containers.h"

#include <new>
#include <tuple>

#include "core_tables.h"
#include "method_cache.h"
#include "proc_table.h"

namespace {

/// Offers the one method of a client interface to the host while the plug-in is loaded. The signature is made from
/// this object's address, so no other plug-in has it.
class TZUTAutoRegister final : public LazyTerminate {
 public:
  template <class Proc>
  TZUTAutoRegister(const ZUTInterface& (*describe)(), Proc proc)
      : describe_(describe), proc_(reinterpret_cast<ZUTProc>(proc)) {}

  bool Init() override {
    signature_ = ZutAtomFromPointer(reinterpret_cast<std::uintptr_t>(&signature_));
    return ZutRegisterProcs(describe_(), {&proc_, 1}, signature_.CString());
  }

  void Terminate() override {
    if (signature_) ZutUnregisterInterface(signature_.CString());
    signature_ = {};
  }

  const ZUTAtom* Signature() const { return signature_.Get(); }

  /// The client object of this interface in the container, or null.
  template <class Client>
  Client* Find(ZUTContainer* container) const {
    if (!container) return nullptr;
    const ZUTPrimaryInstance& primary = ZutPrimaryInstance(container);
    const bool isPrimary = primary.interfaceSignature == signature_.CString();
    return static_cast<Client*>(isPrimary ? primary.client : ZutFindInstance(container, signature_));
  }

 private:
  const ZUTInterface& (*describe_)();
  ZUTProc proc_;
  ZutStringAtom signature_;
};

ZUTError* GetBlockThunk(void**, ZUTReleaseProc*, const char**, std::size_t*, ZUTContainer*, std::uint64_t);
ZUTError* GetSizeThunk(ZUTContainer*, std::uint64_t*);

// The terminate list runs these from the bottom up: method tables go before the interfaces that they point into.
TZUTAutoRegister dataStoreInterface(ZUTDataStoreInterface, ZUTDataStoreGetBlockProc{GetBlockThunk});
TZUTAutoRegister sizedDataStoreInterface(ZUTSizedDataStoreInterface, ZUTSizedDataStoreGetSizeProc{GetSizeThunk});
DelVTabListGeneric dataStoreMethods(ZUTDataStoreInterface);
DelVTabListGeneric simpleStreamMethods(ZUTSimpleStreamInterface);

struct StreamFactoryProcs {
  ZUTNewClientSimpleStreamProc NewClientSimpleStream;
};

constinit ProcTable<StreamFactoryProcs> streamFactory(ZUTStreamFactoryInterface, [](const FetchedProcs& procs) {
  return StreamFactoryProcs{procs["NewClientSimpleStream"]};
});

ZUTError* InvalidContainer() { return CZUTError("invalid container", "BRV").Share(); }

ZUTError* GetBlockThunk(void** owner, ZUTReleaseProc* release, const char** data, std::size_t* length,
                        ZUTContainer* container, std::uint64_t offset) {
  auto* store = dataStoreInterface.Find<ZUTDataStoreImpl>(container);
  if (!store) return InvalidContainer();
  ZUTBlock block;
  const CZUTError error = store->GetBlock(block, offset);
  *owner = block.owner;
  *release = block.release;
  *data = block.data;
  *length = block.length;
  return error.Share();
}

ZUTError* GetSizeThunk(ZUTContainer* container, std::uint64_t* size) {
  const auto* store = sizedDataStoreInterface.Find<ZUTSizedDataStoreImpl>(container);
  if (!store) return InvalidContainer();
  *size = store->GetSize();
  return nullptr;
}

ZUTError* ReadThunk(void* stream, std::size_t* count, char* buffer, std::size_t capacity) {
  *count = 0;
  return static_cast<ZUTClientSimpleStream*>(stream)->Read(*count, {buffer, capacity}).Share();
}

ZUTError* WriteThunk(void* stream, const char* data, std::size_t length) {
  return static_cast<ZUTClientSimpleStream*>(stream)->Write({data, length}).Share();
}

template <class Object>
void Destroy(void* object) {
  delete static_cast<Object*>(object);
}

void Bind(ZutInterfaceRef& reference, DelVTabListGeneric& cache) {
  reference.methods = cache.GetVTab(reference.container.Get());
  if (!reference.methods) reference = {};
}

}  // namespace

void* CZUTVirtualClientBase::operator new(std::size_t size) {
  void* memory = ZutMemoryProcs() ? ZutMemoryProcs()->Alloc(size) : nullptr;
  if (!memory) throw std::bad_alloc();
  return memory;
}

void CZUTVirtualClientBase::operator delete(void* object) { ZutMemoryProcs()->Free(object); }

ZUTBlock ZUTBlock::Sharing(std::shared_ptr<const void> keeper, std::string_view bytes) {
  using Keeper = std::shared_ptr<const void>;
  return {std::make_unique<Keeper>(std::move(keeper)).release(), Destroy<Keeper>, bytes.data(), bytes.size()};
}

ZutInterfaceRef ZutNewDataStoreContainer(std::unique_ptr<ZUTDataStoreImpl> store, void* extra) {
  const ZUTAtom* signature = dataStoreInterface.Signature();
  ZUTContainer* container = nullptr;
  if (ZutHandleError(ZutContainerProcs()->NewFullContainer(
          &container, store.get(), signature, Destroy<ZUTDataStoreImpl>, signature, extra, nullptr, nullptr))) {
    return {};
  }
  std::ignore = store.release();
  return ZutInterfaceRef(container);
}

bool ZutHasStreamFactory() { return streamFactory.Get() != nullptr; }

ZutInterfaceRef ZutNewClientSimpleStream(std::unique_ptr<ZUTClientSimpleStream> stream) {
  const StreamFactoryProcs* factory = streamFactory.Get();
  if (!factory) return {};
  ZUTContainer* container = nullptr;
  ZutHandleError(factory->NewClientSimpleStream(&container, stream.release(), ReadThunk, WriteThunk,
                                                Destroy<ZUTClientSimpleStream>));
  return ZutInterfaceRef(container);
}

void ZutBindSimpleStream(ZutInterfaceRef& stream) { Bind(stream, simpleStreamMethods); }

void ZutBindDataStore(ZutInterfaceRef& store) { Bind(store, dataStoreMethods); }
