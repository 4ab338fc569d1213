#include "method_cache.h"

#include <algorithm>

#include "core_tables.h"
#include "proc_table.h"

bool ZutBindMethods(std::span<const ZUTProcName> names, ZUTContainer* container, std::span<ZUTProc> methods) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const ZutStringAtom procedure(names[i].procedure.c_str());
    const ZutStringAtom method(names[i].method.c_str());
    ZutHandleError(
        ZutContainerProcs()->GetMethod(&methods[i], container, method.Get(), procedure.Get(), /*mayBeAbsent=*/false));
    if (!methods[i]) return false;
  }
  return true;
}

const ZUTProc* DelVTabListGeneric::GetVTab(ZUTContainer* container) {
  const char* signature = container ? ZutPrimaryInstance(container).classSignature : nullptr;
  if (!signature) return nullptr;

  const std::scoped_lock lock(mutex_);
  const std::uint32_t count = ZutUnregisterCount();
  auto entry =
      std::ranges::find_if(entries_, [&](const auto& known) { return known.classSignature.CString() == signature; });
  if (entry == entries_.end() || entry->count != count) {
    const auto& names = describe_().procs;
    entry = entries_.insert(entries_.begin(), {ZutStringAtom(signature), count, std::vector<ZUTProc>(names.size())});
    entry->bound = ZutBindMethods(names, container, entry->methods);
  }
  return entry->bound ? entry->methods.data() : nullptr;
}

void DelVTabListGeneric::Terminate() {
  const std::scoped_lock lock(mutex_);
  entries_.clear();
}
