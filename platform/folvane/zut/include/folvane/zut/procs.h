#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

// ZUT, the host's base interface library: procedures that are looked up by name at run time. This header gives the
// shapes of the ones in use; interfaces.h gives the names. Every procedure may be called from any thread.
//
// A procedure that answers `ZUTError*` answers null on success. Otherwise the caller owns one reference to the error.

struct ZUTAtom;       ///< Interned text: equal texts have one atom and one character pointer.
struct ZUTContainer;  ///< Holds client objects under signatures. A new one has no references yet.
struct ZUTError;
struct SVObject;  ///< A font dictionary, font set or family list of the font engine. A new one has no references yet.

using ZUTProc = void (*)();
using ZUTFetcher = ZUTProc (*)(const char* interfaceName, const char* method, const char* procedure);
using ZUTReleaseProc = void (*)(void* object);

/// The start of a container's primary instance, at the offset that GetOffsetToPrimaryInstance answers.
struct ZUTPrimaryInstance {
  const char* interfaceSignature;
  const char* classSignature;
  void* client;
};

using ZUTRegisterProcAddressProc = bool (*)(const char* signature, const char* method, const char* procedure, ZUTProc);
using ZUTUnregisterInterfaceProc = void (*)(const char* signature);
using ZUTGetUnregisterCountAddrProc = const std::atomic<std::uint32_t>* (*)();

using ZUTNewFullContainerProc = ZUTError* (*)(ZUTContainer** out, void* client, const ZUTAtom* interfaceSignature,
                                              ZUTReleaseProc, const ZUTAtom* classSignature, void* extra, void*, void*);
using ZUTAddRefContainerProc = bool (*)(ZUTContainer*);
using ZUTReleaseContainerProc = void (*)(ZUTContainer*);
using ZUTRegisterInstanceProc = ZUTError* (*)(ZUTContainer*, const ZUTAtom* signature, void* client);
using ZUTGetMethodProc = ZUTError* (*)(ZUTProc* out, ZUTContainer*, const ZUTAtom* method, const ZUTAtom* procedure,
                                       bool mayBeAbsent);
using ZUTNGetInstanceProc = ZUTError* (*)(void** out, ZUTContainer*, const ZUTAtom* signature);
using ZUTGetOffsetToPrimaryInstProc = std::int32_t (*)();

using ZUTNewErrorProc = ZUTError* (*)(const char* message, const char* component, std::int32_t id, void*, void*);
using ZUTGetCoreErrorProc = ZUTError* (*)(std::int32_t index);  ///< Lends the error.
using ZUTErrorRefProc = void (*)(ZUTError*);
using ZUTErrorGetMessageProc = const ZUTAtom* (*)(ZUTError*);  ///< Lends the atom.

using ZUTNewStringAtomProc = const ZUTAtom* (*)(const char* text);
using ZUTStringAtomRefProc = void (*)(const ZUTAtom*);
using ZUTGetCStringProc = const char* (*)(const ZUTAtom*);

using ZUTMemAllocProc = void* (*)(std::size_t size);
using ZUTMemFreeProc = void (*)(void* block);

/// The bytes from `offset` on stay readable until `*release` is called with `*owner`. Past the end there are none.
using ZUTDataStoreGetBlockProc = ZUTError* (*)(void** owner, ZUTReleaseProc* release, const char** data,
                                               std::size_t* length, ZUTContainer*, std::uint64_t offset);
using ZUTSizedDataStoreGetSizeProc = ZUTError* (*)(ZUTContainer*, std::uint64_t* size);

using ZUTClientReadProc = ZUTError* (*)(void* client, std::size_t* count, char* buffer, std::size_t capacity);
using ZUTClientWriteProc = ZUTError* (*)(void* client, const char* data, std::size_t length);
using ZUTNewClientSimpleStreamProc = ZUTError* (*)(ZUTContainer** out, void* client, ZUTClientReadProc,
                                                   ZUTClientWriteProc, ZUTReleaseProc);
using ZUTSimpleStreamReadProc = ZUTError* (*)(ZUTContainer*, std::size_t* count, char* buffer, std::size_t capacity);
using ZUTSimpleStreamWriteProc = ZUTError* (*)(ZUTContainer*, const char* data, std::size_t length);

using SVBaseAddRefProc = bool (*)(SVObject*);
using SVBaseReleaseProc = void (*)(SVObject*);
using SVFamilyListSameBucketProc = ZUTError* (*)(std::uint32_t script, std::uint32_t other, bool* same);
using SVFontSetNewProc = ZUTError* (*)(SVObject** out, std::int32_t flags);
using SVFontDictNewFontProcV2 = ZUTError* (*)(SVObject** out, ZUTContainer* dataStore, SVObject* fontSet,
                                              SVObject* values, void*, void*);
using SVFontDictNewFontProcV3 = ZUTError* (*)(SVObject** out, ZUTContainer* dataStore, SVObject* fontSet,
                                              SVObject* values, void*, void*, void*, std::int32_t, void*);
using SVFontDictStreamFontProc = ZUTError* (*)(SVObject*, ZUTContainer* stream, std::int32_t flags);
using SVFontDictGetFontStatusProc = ZUTError* (*)(SVObject*, std::int32_t* status);  ///< 0 is usable.
using SVFontDictGetFontNameProc = ZUTError* (*)(SVObject*, const ZUTAtom** name);
using SVFontDictGetFontNameProcV2 = ZUTError* (*)(SVObject*, const ZUTAtom** name, void*, void*);
using SVFontDictIsNimbraDesktopFontProc = ZUTError* (*)(SVObject*, bool* result);
using SVFontDictGetNimbraDesktopIdentifierStringProc = ZUTError* (*)(SVObject*, bool* found, char16_t* buffer,
                                                                     std::size_t* length);

/// The host's graphics user, which hands out the fetcher.
class GRUser {
 public:
  static GRUser& Instance();
  ZUTFetcher GetProcFetcher() const;
};

/// The font engine's entry.
class SharvelMain {
 public:
  static SharvelMain& Instance();
  SVObject* GetFontFamilyList() const;
};

/// Reports an error to the host, which records it. Never throws.
void ZUTHandleErrorPublic(const std::exception& error) noexcept;
