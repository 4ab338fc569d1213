#include "zut/font_engine.h"

#include <algorithm>
#include <array>

#include "proc_table.h"

namespace {

constinit ProcTable<SVBaseProcs> baseTable(SVBaseInterface, [](const FetchedProcs& procs) {
  return SVBaseProcs{procs["AddRef"], procs["Release"]};
});

constinit ProcTable<SVFamilyListProcs> familyListTable(SVFamilyListInterface, [](const FetchedProcs& procs) {
  return SVFamilyListProcs{procs["SameBucket"]};
});

constinit ProcTable<SVFontSetProcs> fontSetTable(SVFontSetInterface, [](const FetchedProcs& procs) {
  return SVFontSetProcs{procs["NewProc"]};
});

constinit ProcTable<SVFontDictProcs> fontDictTable(SVFontDictInterface, [](const FetchedProcs& procs) {
  return SVFontDictProcs{procs["NewFont"],     procs["StreamFont"],          procs["GetFontStatus"],
                         procs["GetFontName"], procs["IsNimbraDesktopFont"], procs["GetNimbraDesktopIdentifierString"]};
});

constinit ProcTable<SVFontDictV2Procs> fontDictV2Table(SVFontDictInterfaceV2, [](const FetchedProcs& procs) {
  return SVFontDictV2Procs{procs["NewFont"], procs["GetFontName"]};
});

/// Null without a dictionary, so that one test covers both.
const SVFontDictProcs* ProcsFor(const SVBaseRef& dictionary) { return dictionary ? GetSVFontDictProcs() : nullptr; }

}  // namespace

const SVBaseProcs* GetSVBaseProcs() { return baseTable.Get(); }
const SVFamilyListProcs* GetSVFamilyListProcs() { return familyListTable.Get(); }
const SVFontSetProcs* GetSVFontSetProcs() { return fontSetTable.Get(); }
const SVFontDictProcs* GetSVFontDictProcs() { return fontDictTable.Get(); }
const SVFontDictV2Procs* GetSVFontDictV2Procs() { return fontDictV2Table.Get(); }

bool ZutAddRef(SVObject* object) {
  const SVBaseProcs* procs = GetSVBaseProcs();
  return procs && procs->AddRef(object);
}

void ZutRelease(SVObject* object) noexcept {
  if (const SVBaseProcs* procs = baseTable.Last()) procs->Release(object);
}

SVBaseRef SVNewFontSet() {
  const SVFontSetProcs* procs = GetSVFontSetProcs();
  SVObject* fontSet = nullptr;
  if (!procs || ZutHandleError(procs->NewProc(&fontSet, 1))) return {};
  return SVBaseRef(fontSet);
}

SVBaseRef SVFontDictNewFont(const ZutInterfaceRef& dataStore, const SVBaseRef& fontSet, const SVNewFontExtras& extras) {
  const SVFontDictProcs* procs = GetSVFontDictProcs();
  if (!procs) return {};

  ZUTContainer* store = dataStore.container.Get();
  const SVFontDictV2Procs* v2 = GetSVFontDictV2Procs();
  SVObject* dictionary = nullptr;
  ZUTError* error = v2 ? v2->NewFont(&dictionary, store, fontSet.Get(), nullptr, nullptr, nullptr, extras.first,
                                     extras.flags, extras.second)
                       : procs->NewFont(&dictionary, store, fontSet.Get(), nullptr, nullptr, nullptr);
  return ZutHandleError(error) ? SVBaseRef() : SVBaseRef(dictionary);
}

bool SVFontDictIsUsable(const SVBaseRef& dictionary) {
  const SVFontDictProcs* procs = ProcsFor(dictionary);
  std::int32_t status = 0;
  return procs && !ZutHandleError(procs->GetFontStatus(dictionary.Get(), &status)) && status == 0;
}

std::string SVFontDictGetFontName(const SVBaseRef& dictionary) {
  const SVFontDictProcs* procs = ProcsFor(dictionary);
  if (!procs) return {};
  const SVFontDictV2Procs* v2 = GetSVFontDictV2Procs();
  const ZUTAtom* name = nullptr;
  ZutHandleError(v2 ? v2->GetFontName(dictionary.Get(), &name, nullptr, nullptr)
                    : procs->GetFontName(dictionary.Get(), &name));
  return ZutStringAtom(name, /*adopt=*/true).CString();
}

bool SVFontDictStreamFont(const SVBaseRef& dictionary, const ZutInterfaceRef& stream) {
  const SVFontDictProcs* procs = ProcsFor(dictionary);
  return procs && !ZutHandleError(procs->StreamFont(dictionary.Get(), stream.container.Get(), 1));
}

std::optional<std::string> SVFontDictGetNimbraDesktopIdentifier(const SVBaseRef& dictionary) {
  const SVFontDictProcs* procs = ProcsFor(dictionary);
  bool isDesktopFont = false;
  if (!procs || ZutHandleError(procs->IsNimbraDesktopFont(dictionary.Get(), &isDesktopFont)) || !isDesktopFont)
    return std::nullopt;

  std::array<char16_t, 128> units{};
  std::size_t length = units.size();
  bool found = false;
  if (ZutHandleError(procs->GetNimbraDesktopIdentifierString(dictionary.Get(), &found, units.data(), &length)) ||
      !found)
    return std::nullopt;
  return std::string(units.begin(), units.begin() + std::min(length, units.size()));
}

bool SVFamilyListSameBucket(std::uint32_t script, std::uint32_t other) {
  const SVFamilyListProcs* procs = GetSVFamilyListProcs();
  bool same = false;
  return procs && !ZutHandleError(procs->SameBucket(script, other, &same)) && same;
}
