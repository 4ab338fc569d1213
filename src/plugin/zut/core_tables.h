#pragma once

#include <span>

#include "folvane/zut/interfaces.h"
#include "zut/holders.h"

// The four tables that only `ZutInit` binds. Each is null before that, and nobody can hold a handle then.

struct ContainerProcs {
  ZUTNewFullContainerProc NewFullContainer;
  ZUTAddRefContainerProc AddRef;
  ZUTReleaseContainerProc Release;
  ZUTGetMethodProc GetMethod;
  ZUTNGetInstanceProc NGetInstance;
  std::int32_t primaryInstanceOffset;
};

struct ErrorProcs {
  ZUTNewErrorProc NewError;
  ZUTGetCoreErrorProc GetCoreError;
  ZUTErrorRefProc AddRef;
  ZUTErrorRefProc Release;
  ZUTErrorGetMessageProc GetErrorMessage;
};

struct StringProcs {
  ZUTNewStringAtomProc NewStringAtom;
  ZUTStringAtomRefProc DeleteStringAtom;
  ZUTGetCStringProc GetCString;
  ZUTStringAtomRefProc AddRef;
};

struct MemoryProcs {
  ZUTMemAllocProc Alloc;
  ZUTMemFreeProc Free;
};

const ContainerProcs* ZutContainerProcs();
const ErrorProcs* ZutErrorProcs();
const StringProcs* ZutStringProcs();
const MemoryProcs* ZutMemoryProcs();

/// Offers the plug-in's own procedures, one for each method of `table`, under a signature. False at the first refusal.
bool ZutRegisterProcs(const ZUTInterface& table, std::span<const ZUTProc> procs, const char* signature);
void ZutUnregisterInterface(const char* signature);

const ZUTPrimaryInstance& ZutPrimaryInstance(ZUTContainer* container);

/// The client object that the container holds under the signature, or null.
void* ZutFindInstance(ZUTContainer* container, const ZutStringAtom& signature);
