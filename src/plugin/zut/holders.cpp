#include "zut/holders.h"

#include <fmt/core.h>

#include "core_tables.h"

bool ZutAddRef(ZUTError* error) {
  ZutErrorProcs()->AddRef(error);
  return true;
}

bool ZutAddRef(const ZUTAtom* atom) {
  ZutStringProcs()->AddRef(atom);
  return true;
}

bool ZutAddRef(ZUTContainer* container) { return ZutContainerProcs()->AddRef(container); }

void ZutRelease(ZUTError* error) noexcept { ZutErrorProcs()->Release(error); }

void ZutRelease(const ZUTAtom* atom) noexcept { ZutStringProcs()->DeleteStringAtom(atom); }

void ZutRelease(ZUTContainer* container) noexcept { ZutContainerProcs()->Release(container); }

ZutStringAtom::ZutStringAtom(const char* text)
    : ZutStringAtom(ZutStringProcs() ? ZutStringProcs()->NewStringAtom(text) : nullptr, /*adopt=*/true) {}

ZutStringAtom::ZutStringAtom(const ZUTAtom* atom, bool adopt)
    : atom_(adopt ? ZutHolder<const ZUTAtom>::Adopt(atom) : ZutHolder(atom)),
      text_(atom ? ZutStringProcs()->GetCString(atom) : "") {}

ZutStringAtom ZutAtomFromPointer(std::uint64_t value) { return ZutStringAtom(fmt::format("0x{:016x}", value).c_str()); }

CZUTError::CZUTError(const char* message, const char* component, std::int32_t id) {
  if (const ErrorProcs* procs = ZutErrorProcs()) {
    handle_ = ZutHolder<ZUTError>::Adopt(procs->NewError(message, component, id, nullptr, nullptr));
  }
}

const char* CZUTError::what() const noexcept {
  return handle_ ? ZutStringProcs()->GetCString(ZutErrorProcs()->GetErrorMessage(handle_.Get())) : "Invalid CZUTError";
}

bool ZutHandleError(ZUTError* error) {
  if (error) ZUTHandleErrorPublic(CZUTError(ZutHolder<ZUTError>::Adopt(error)));
  return error != nullptr;
}
