#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zut/containers.h"
#include "zut/holders.h"

// The host's font engine, Sharvel. Any thread. Errors go to `ZutHandleError`; the answer is then empty or false.

/// Empty when the engine is not available.
SVBaseRef SVNewFontSet();

/// What only the second version of the table takes.
struct SVNewFontExtras {
  void* first = nullptr;
  std::int32_t flags = 15;
  void* second = nullptr;
};

/// A dictionary over the store's bytes, which keeps the store alive. Empty when the engine refuses the data.
SVBaseRef SVFontDictNewFont(const ZutInterfaceRef& dataStore, const SVBaseRef& fontSet, const SVNewFontExtras& = {});

/// True while the dictionary's status is 0.
bool SVFontDictIsUsable(const SVBaseRef& dictionary);

/// The PostScript name; empty for no dictionary.
std::string SVFontDictGetFontName(const SVBaseRef& dictionary);

/// Writes the font's file into the stream.
bool SVFontDictStreamFont(const SVBaseRef& dictionary, const ZutInterfaceRef& stream);

/// The font id inside a desktop font of the cloud service; none for any other font.
std::optional<std::string> SVFontDictGetNimbraDesktopIdentifier(const SVBaseRef& dictionary);

/// Whether two script codes share one sample text.
bool SVFamilyListSameBucket(std::uint32_t script, std::uint32_t other);

// The tables behind the functions above, with the procedures that the plug-in calls. A getter binds its table when the
// host's unregister counter has moved, and answers null when it cannot. A table that it answered never changes.

struct SVBaseProcs {
  SVBaseAddRefProc AddRef;
  SVBaseReleaseProc Release;
};

struct SVFamilyListProcs {
  SVFamilyListSameBucketProc SameBucket;
};

struct SVFontSetProcs {
  SVFontSetNewProc NewProc;
};

struct SVFontDictProcs {
  SVFontDictNewFontProcV2 NewFont;
  SVFontDictStreamFontProc StreamFont;
  SVFontDictGetFontStatusProc GetFontStatus;
  SVFontDictGetFontNameProc GetFontName;
  SVFontDictIsNimbraDesktopFontProc IsNimbraDesktopFont;
  SVFontDictGetNimbraDesktopIdentifierStringProc GetNimbraDesktopIdentifierString;
};

struct SVFontDictV2Procs {
  SVFontDictNewFontProcV3 NewFont;
  SVFontDictGetFontNameProcV2 GetFontName;
};

const SVBaseProcs* GetSVBaseProcs();
const SVFamilyListProcs* GetSVFamilyListProcs();
const SVFontSetProcs* GetSVFontSetProcs();
const SVFontDictProcs* GetSVFontDictProcs();
const SVFontDictV2Procs* GetSVFontDictV2Procs();
inline bool HasSVFontDictV2() { return GetSVFontDictV2Procs() != nullptr; }
