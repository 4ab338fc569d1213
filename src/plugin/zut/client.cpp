#include "zut/client.h"

#include <algorithm>
#include <array>

#include "core_tables.h"
#include "proc_table.h"

namespace {

constexpr std::uint32_t kCountWithoutCounter = 0xFFFFFFFF;

constinit std::atomic<ZUTFetcher> heldFetcher = nullptr;
constinit std::atomic<const std::atomic<std::uint32_t>*> unregisterCounter = nullptr;
constinit ZUTRegisterProcAddressProc registerProcAddress = nullptr;
constinit ZUTUnregisterInterfaceProc unregisterInterface = nullptr;
std::array<CZUTError, 2> coreErrors;

constinit ProcTable<ContainerProcs> containerTable(ZUTContainerInterface, [](const FetchedProcs& procs) {
  const ZUTGetOffsetToPrimaryInstProc getOffset = procs["GetOffsetToPrimaryInstance"];
  return ContainerProcs{procs["NewFullContainer"], procs["AddRef"],       procs["Release"],
                        procs["GetMethod"],        procs["NGetInstance"], getOffset()};
});

constinit ProcTable<ErrorProcs> errorTable(ZUTErrorInterface, [](const FetchedProcs& procs) {
  return ErrorProcs{procs["NewError"], procs["GetCoreError"], procs["AddRef"], procs["Release"],
                    procs["GetErrorMessage"]};
});

constinit ProcTable<StringProcs> stringTable(ZUTStringInterface, [](const FetchedProcs& procs) {
  return StringProcs{procs["NewStringAtom"], procs["DeleteStringAtom"], procs["GetCString"], procs["AddRef"]};
});

constinit ProcTable<MemoryProcs> memoryTable(ZUTMemoryInterface, [](const FetchedProcs& procs) {
  return MemoryProcs{procs["Alloc"], procs["Free"]};
});

bool Bootstrap() {
  const auto procs = FetchedProcs::Fetch(ZUTBootstrapInterface());
  if (!procs) return false;
  registerProcAddress = (*procs)["ZUTRegisterProcAddress"];
  unregisterInterface = (*procs)["ZUTUnregisterInterface"];
  const ZUTGetUnregisterCountAddrProc getCounter = (*procs)["ZUTGetUnregisterCountAddr"];
  unregisterCounter = getCounter();
  return true;
}

bool FetchCoreErrors() {
  for (std::int32_t i = 0; i < std::ssize(coreErrors); ++i)
    coreErrors[i] = CZUTError(ZutHolder(ZutErrorProcs()->GetCoreError(i)));
  return static_cast<bool>(coreErrors[0]);
}

void Unbind() {
  coreErrors = {};
  heldFetcher = nullptr;
}

}  // namespace

/// The terminate list.
class ZUTDLLEParent {
 public:
  static void Link(LazyTerminate& node) { node.next_ = std::exchange(head_, &node); }

  static void Unlink(const LazyTerminate& node) {
    LazyTerminate** link = &head_;
    while (*link != &node) link = &(*link)->next_;
    *link = node.next_;
  }

  static bool InitAll() {
    for (LazyTerminate* node = head_; node; node = node->next_) {
      if (node->priority_ > LazyTerminate::kLastInitialisedPriority || node->Init()) continue;
      TerminateBefore(node);
      return false;
    }
    return true;
  }

  static void TerminateBefore(const LazyTerminate* end) {
    for (LazyTerminate* node = head_; node != end; node = node->next_) node->Terminate();
  }

 private:
  static inline constinit LazyTerminate* head_ = nullptr;
};

LazyTerminate::LazyTerminate(std::uint32_t priority) : priority_(priority) { ZUTDLLEParent::Link(*this); }

LazyTerminate::~LazyTerminate() { ZUTDLLEParent::Unlink(*this); }

bool ZutInit(ZUTFetcher fetcher) {
  if (heldFetcher) return true;
  heldFetcher = fetcher;
  const bool bound = Bootstrap() && containerTable.Get() && errorTable.Get() && FetchCoreErrors() &&
                     stringTable.Get() && memoryTable.Get() && ZUTDLLEParent::InitAll();
  if (!bound) Unbind();
  return bound;
}

void ZutTerminate() {
  if (!heldFetcher) return;
  ZUTDLLEParent::TerminateBefore(nullptr);
  Unbind();
}

std::uint32_t ZutUnregisterCount() {
  const auto* counter = unregisterCounter.load();
  return counter ? counter->load() : kCountWithoutCounter;
}

std::optional<FetchedProcs> FetchedProcs::Fetch(const ZUTInterface& table) {
  const ZUTFetcher fetch = heldFetcher;
  if (!fetch) return std::nullopt;
  FetchedProcs fetched(table);
  for (std::size_t i = table.procs.size(); i-- > 0;) {
    fetched.procs_[i] = fetch(table.name.c_str(), table.procs[i].method.c_str(), table.procs[i].procedure.c_str());
    if (!fetched.procs_[i]) return std::nullopt;
  }
  return fetched;
}

FetchedProcs::Address FetchedProcs::operator[](std::string_view method) const {
  return {procs_.at(std::ranges::find(table_->procs, method, &ZUTProcName::method) - table_->procs.begin())};
}

const ContainerProcs* ZutContainerProcs() { return containerTable.Last(); }
const ErrorProcs* ZutErrorProcs() { return errorTable.Last(); }
const StringProcs* ZutStringProcs() { return stringTable.Last(); }
const MemoryProcs* ZutMemoryProcs() { return memoryTable.Last(); }

bool ZutRegisterProcs(const ZUTInterface& table, std::span<const ZUTProc> procs, const char* signature) {
  for (std::size_t i = 0; i < procs.size(); ++i) {
    const ZUTProcName& name = table.procs.at(i);
    if (!registerProcAddress(signature, name.method.c_str(), name.procedure.c_str(), procs[i])) return false;
  }
  return true;
}

void ZutUnregisterInterface(const char* signature) { unregisterInterface(signature); }

const ZUTPrimaryInstance& ZutPrimaryInstance(ZUTContainer* container) {
  return *reinterpret_cast<const ZUTPrimaryInstance*>(reinterpret_cast<const std::byte*>(container) +
                                                      ZutContainerProcs()->primaryInstanceOffset);
}

void* ZutFindInstance(ZUTContainer* container, const ZutStringAtom& signature) {
  void* instance = nullptr;
  ZutHandleError(ZutContainerProcs()->NGetInstance(&instance, container, signature.Get()));
  return instance;
}
