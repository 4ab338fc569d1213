/*
 * Keeps the process-wide map from signature, method and procedure names to function pointers, and
 * the log of reported errors. The first GetProcFetcher or Withdraw publishes all tables; fetches
 * then look procedures up in the map. Unregistering a signature moves a counter whose address
 * clients can obtain, so they can notice that procedures they fetched earlier may be gone. One
 * mutex guards both the map and the log.
 */
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "folvane/zut/host.h"
#include "folvane/zut/objects.h"

namespace zut {
namespace {

/// Procedures by signature. The host's tables stand under their interface names.
struct Registry {
  using Procs = std::map<std::pair<std::string, std::string>, ZUTProc>;

  // Not recursive: Register, Unregister and FindProc lock it themselves, so none of them may be
  // called with it held.
  std::mutex mutex;
  std::map<std::string, Procs, std::less<>> signatures;
  std::deque<std::string> errors;
};

Registry registry;
std::atomic<std::uint32_t> unregisterCount = 0;
std::atomic<std::size_t> fetchCount = 0;

bool Register(const char* signature, const char* method, const char* procedure, ZUTProc proc) {
  if (proc == nullptr) return false;
  const std::scoped_lock lock(registry.mutex);
  registry.signatures[signature][{method, procedure}] = proc;
  return true;
}

void Unregister(const char* signature) {
  const std::scoped_lock lock(registry.mutex);
  // Only a real removal counts: withdrawing the same table twice in a row moves the counter by 1.
  if (registry.signatures.erase(signature) != 0) ++unregisterCount;
}

ZUTError* Unsupported() { return NewError("this procedure is not supported"); }

ZUTProc Fetch(const char* interfaceName, const char* method, const char* procedure) {
  ++fetchCount;
  return FindProc(interfaceName, method, procedure);
}

// Withdraw calls this as well, before it removes anything; otherwise the first fetch afterwards
// would publish the withdrawn table again.
void EnsurePublished() {
  static std::once_flag once;
  std::call_once(once, PublishAll);
}

}  // namespace

void Publish(const ZUTInterface& table, std::initializer_list<Implementation> implementations) {
  for (const auto& [method, procedure] : table.procs) {
    // An implementation whose method is not in the table is never looked at, so a misspelt name
    // leaves that method with Unsupported.
    const auto* found = std::ranges::find(implementations, method, &Implementation::method);
    const ZUTProc proc = found != implementations.end() ? found->proc : reinterpret_cast<ZUTProc>(Unsupported);
    Register(table.name.c_str(), method.c_str(), procedure.c_str(), proc);
  }
}

ZUTProc FindProc(std::string_view signature, std::string_view method, std::string_view procedure) {
  const std::scoped_lock lock(registry.mutex);
  const auto procs = registry.signatures.find(signature);
  if (procs == registry.signatures.end()) return nullptr;
  const auto proc = procs->second.find({std::string(method), std::string(procedure)});
  return proc == procs->second.end() ? nullptr : proc->second;
}

// Can be called again: Register overwrites entries by key, which brings withdrawn tables back.
void PublishAll() {
  Publish(ZUTBootstrapInterface(), {Implement<ZUTRegisterProcAddressProc>("ZUTRegisterProcAddress", Register),
                                    Implement<ZUTUnregisterInterfaceProc>("ZUTUnregisterInterface", Unregister),
                                    Implement<ZUTGetUnregisterCountAddrProc>(
                                        "ZUTGetUnregisterCountAddr", [] { return &std::as_const(unregisterCount); })});
  PublishCore();
  PublishContainers();
  PublishFontEngine();
}

void Withdraw(const ZUTInterface& table) {
  EnsurePublished();
  Unregister(table.name.c_str());
}

std::size_t FetchCount() { return fetchCount; }

std::vector<std::string> ReportedErrors() {
  const std::scoped_lock lock(registry.mutex);
  return {registry.errors.begin(), registry.errors.end()};
}

}  // namespace zut

GRUser& GRUser::Instance() {
  static GRUser user;
  return user;
}

ZUTFetcher GRUser::GetProcFetcher() const {
  zut::EnsurePublished();
  return zut::Fetch;
}

void ZUTHandleErrorPublic(const std::exception& error) noexcept {
  constexpr std::size_t kErrorsKept = 100;
  std::string message = error.what();
  const std::scoped_lock lock(zut::registry.mutex);
  // With 100 messages stored, the oldest makes room before the new one is added, so the log never
  // exceeds 100.
  if (zut::registry.errors.size() == kErrorsKept) zut::registry.errors.pop_front();
  zut::registry.errors.push_back(std::move(message));
}
