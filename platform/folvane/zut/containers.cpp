#include <map>
#include <mutex>

#include "folvane/zut/objects.h"

/// What a handle points to. Clients read it in place, so it stays apart from the bookkeeping.
struct ZUTContainer {
  ZUTPrimaryInstance primary;
};

namespace zut {
namespace {

struct Container final : Counted, ZUTContainer {
  ~Container() override {
    if (release) release(primary.client);
  }

  ZUTReleaseProc release = nullptr;
  std::mutex mutex;
  std::map<const ZUTAtom*, void*> instances;
};

Container& Of(ZUTContainer* handle) { return *static_cast<Container*>(handle); }

ZUTError* NoContainer() { return NewError("no container"); }

ZUTError* NewFullContainer(ZUTContainer** out, void* client, const ZUTAtom* interfaceSignature, ZUTReleaseProc release,
                           const ZUTAtom* classSignature, void*, void*, void*) {
  *out = nullptr;
  if (!interfaceSignature || !classSignature) return NewError("a container needs a signature");
  auto* container = new Container;
  container->primary = {interfaceSignature->text.c_str(), classSignature->text.c_str(), client};
  container->release = release;
  container->instances[interfaceSignature] = client;
  *out = container;
  return nullptr;
}

ZUTError* RegisterInstance(ZUTContainer* handle, const ZUTAtom* signature, void* client) {
  if (!handle) return NoContainer();
  const std::scoped_lock lock(Of(handle).mutex);
  Of(handle).instances[signature] = client;
  return nullptr;
}

ZUTError* NGetInstance(void** out, ZUTContainer* handle, const ZUTAtom* signature) {
  *out = nullptr;
  if (!handle) return NoContainer();
  const std::scoped_lock lock(Of(handle).mutex);
  if (const auto found = Of(handle).instances.find(signature); found != Of(handle).instances.end())
    *out = found->second;
  return nullptr;
}

ZUTError* GetMethod(ZUTProc* out, ZUTContainer* handle, const ZUTAtom* method, const ZUTAtom* procedure,
                    bool mayBeAbsent) {
  *out = handle ? FindMethod(handle, {method->text, procedure->text}) : nullptr;
  return *out || mayBeAbsent ? nullptr : NewError("the container has no method " + method->text);
}

/// The primary instance of a stream container.
struct ClientStream {
  ~ClientStream() { release(client); }

  static ClientStream& Of(ZUTContainer* handle) { return *static_cast<ClientStream*>(handle->primary.client); }

  void* client;
  ZUTClientReadProc read;
  ZUTClientWriteProc write;
  ZUTReleaseProc release;
};

ZUTError* NewClientSimpleStream(ZUTContainer** out, void* client, ZUTClientReadProc read, ZUTClientWriteProc write,
                                ZUTReleaseProc release) {
  const ZUTAtom* signature = Intern(ZUTSimpleStreamInterface().name);
  const auto destroy = [](void* stream) { delete static_cast<ClientStream*>(stream); };
  return NewFullContainer(out, new ClientStream{client, read, write, release}, signature, destroy, signature, nullptr,
                          nullptr, nullptr);
}

ZUTError* ReadStream(ZUTContainer* handle, std::size_t* count, char* buffer, std::size_t capacity) {
  return ClientStream::Of(handle).read(ClientStream::Of(handle).client, count, buffer, capacity);
}

ZUTError* WriteStream(ZUTContainer* handle, const char* data, std::size_t length) {
  return ClientStream::Of(handle).write(ClientStream::Of(handle).client, data, length);
}

bool TryAddRef(ZUTContainer* handle) {
  if (handle) AddRefContainer(handle);
  return handle != nullptr;
}

}  // namespace

void AddRefContainer(ZUTContainer* container) { Of(container).AddRef(); }

void ReleaseContainer(ZUTContainer* container) { Of(container).Release(); }

ZUTProc FindMethod(ZUTContainer* container, const ZUTProcName& name) {
  return FindProc(container->primary.classSignature, name.method, name.procedure);
}

void PublishContainers() {
  Publish(ZUTContainerInterface(),
          {Implement<ZUTNewFullContainerProc>("NewFullContainer", NewFullContainer),
           Implement<ZUTAddRefContainerProc>("AddRef", TryAddRef),
           Implement<ZUTReleaseContainerProc>("Release", ReleaseContainer),
           Implement<ZUTRegisterInstanceProc>("RegisterInstance", RegisterInstance),
           Implement<ZUTGetMethodProc>("GetMethod", GetMethod),
           Implement<ZUTNGetInstanceProc>("NGetInstance", NGetInstance),
           Implement<ZUTGetOffsetToPrimaryInstProc>("GetOffsetToPrimaryInstance",
                                                    []() -> std::int32_t { return offsetof(ZUTContainer, primary); })});
  Publish(ZUTStreamFactoryInterface(),
          {Implement<ZUTNewClientSimpleStreamProc>("NewClientSimpleStream", NewClientSimpleStream)});
  Publish(ZUTSimpleStreamInterface(), {Implement<ZUTSimpleStreamReadProc>("Read", ReadStream),
                                       Implement<ZUTSimpleStreamWriteProc>("Write", WriteStream)});
}

}  // namespace zut
