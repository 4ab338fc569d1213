#include "catalogue/font_map_tables.h"

#include <font_maps_generated.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "os/process.h"
#include "runtime/log.h"
#include "storage/utils.h"

namespace vl {
namespace {

using flatbuffers::FlatBufferBuilder;

constexpr std::string_view kLogComponent = "VLFontManager";
constexpr std::string_view kPsInfoPrefix = "vlPsInfoMap_";
constexpr std::string_view kNbInfoPrefix = "vlNbInfoMap_";

std::string_view View(const flatbuffers::String* text) { return {text->c_str(), text->size()}; }

auto AddString(FlatBufferBuilder& builder, std::string_view text) {
  return builder.CreateString(text.empty() ? "" : text.data(), text.size());
}

template <class CreateEntry, class CreateRoot>
std::string BuildTable(std::span<const FontMapTables::Entry> fonts, CreateEntry createEntry, CreateRoot createRoot) {
  FlatBufferBuilder builder;
  std::vector<std::invoke_result_t<CreateEntry, FlatBufferBuilder&, FontMapTables::Entry>> entries;
  entries.reserve(fonts.size());
  for (const auto& font : fonts) entries.push_back(createEntry(builder, font));
  builder.Finish(createRoot(builder, builder.CreateVectorOfSortedTables(&entries)));
  return {reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize()};
}

auto AddPsInfoEntry(FlatBufferBuilder& builder, const FontMapTables::Entry& font) {
  const auto name = AddString(builder, font.postScriptName);
  return CreatePsInfoMapEntry(builder, name, AddString(builder, font.fontId), font.isVariable, font.fileSize);
}

auto AddNbInfoEntry(FlatBufferBuilder& builder, const FontMapTables::Entry& font) {
  const auto name = AddString(builder, font.postScriptName);
  return CreateNbInfoMapEntry(builder, AddString(builder, utils::GetFontKey(font.fontId)), name);
}

/// The generated search compares C strings, which would cut a name at a zero byte.
template <class Root, class KeyOf>
auto FindEntry(std::string_view table, std::string_view key, KeyOf keyOf) {
  const auto& entries = *flatbuffers::GetRoot<Root>(table.data())->entries();
  const auto keyOfEntry = [&](const auto* entry) { return View(std::invoke(keyOf, entry)); };
  const auto found =
      std::partition_point(entries.begin(), entries.end(), [&](const auto* entry) { return keyOfEntry(entry) < key; });
  return found != entries.end() && keyOfEntry(*found) == key ? *found : nullptr;
}

bool FlushFlatbufferToFile(const std::string& path, std::string_view bytes) {
  VL_LOG_AS("VLUtils", VL_INFO, "FlushFlatbufferToFile: filePath is ", path);
  const bool written = !os::WriteFileAtomically(path, bytes);
  VL_LOG_AS("VLUtils", VL_INFO, "FlushFlatbufferToFile: status is ", written);
  return written;
}

/// Null unless the file is a sound table, and the one that was written: damage inside a name would pass the verifier.
template <class Root>
std::unique_ptr<os::MappedFile> MapTable(const std::string& path, std::string_view written) {
  constexpr flatbuffers::uoffset_t kDeepestNesting = 4;
  auto file = std::make_unique<os::MappedFile>(path);
  const std::string_view bytes = file->Bytes();
  if (bytes != written) return nullptr;
  flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kDeepestNesting,
                                 std::numeric_limits<flatbuffers::uoffset_t>::max());
  return verifier.VerifyBuffer<Root>(nullptr) ? std::move(file) : nullptr;
}

bool IsStale(std::string_view name, bool ownAreInUse) {
  for (const std::string_view prefix : {kPsInfoPrefix, kNbInfoPrefix}) {
    if (!name.starts_with(prefix)) continue;
    std::uint32_t owner = 0;
    std::from_chars(name.data() + prefix.size(), name.data() + name.size(), owner);
    return owner == os::ProcessId() ? !ownAreInUse : owner == 0 || !os::IsProcessAlive(owner);
  }
  return false;
}

}  // namespace

FontMapTables::FontMapTables(std::span<const Entry> fonts, const std::string& metadataFolder) {
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Creating flatbuffers for fontMap and nbFontMaps");
  mPsInfo.heap = BuildTable(fonts, AddPsInfoEntry, CreatePsInfoMap);
  mNbInfo.heap = BuildTable(fonts, AddNbInfoEntry, CreateNbInfoMap);
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: finished flatbuffers creation");
  if (MoveToFiles(metadataFolder)) return;
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Kicking fallback logic in case, MemoryMapping fails");
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: Created in memory flatbuffers");
}

/// Both or neither.
bool FontMapTables::MoveToFiles(const std::string& metadataFolder) {
  const std::string psInfoPath = metadataFolder + std::string(kPsInfoPrefix) + GetProcessIdString();
  const std::string nbInfoPath = metadataFolder + std::string(kNbInfoPrefix) + GetProcessIdString();
  if (!FlushFlatbufferToFile(nbInfoPath, mNbInfo.heap) || !FlushFlatbufferToFile(psInfoPath, mPsInfo.heap)) {
    return false;
  }
  VL_LOG(VL_INFO, "ReceivedAllFontsInfo: creating memory maps for ", psInfoPath, " and ", nbInfoPath);
  auto psInfo = MapTable<PsInfoMap>(psInfoPath, mPsInfo.heap);
  auto nbInfo = MapTable<NbInfoMap>(nbInfoPath, mNbInfo.heap);
  if (!psInfo || !nbInfo) return false;

  mPsInfo.file = std::move(psInfo);
  mNbInfo.file = std::move(nbInfo);
  std::string().swap(mPsInfo.heap);
  std::string().swap(mNbInfo.heap);
  return true;
}

auto FontMapTables::FindByPostScriptName(std::string_view name) const -> std::optional<Entry> {
  const PsInfoMapEntry* entry = FindEntry<PsInfoMap>(mPsInfo.Bytes(), name, &PsInfoMapEntry::postscript_name);
  if (!entry) return std::nullopt;
  return Entry{View(entry->postscript_name()), View(entry->sync_font_id()), entry->sync_font_size(),
               entry->is_variable()};
}

std::optional<std::string_view> FontMapTables::FindPostScriptNameOfKey(std::string_view key) const {
  const NbInfoMapEntry* entry = FindEntry<NbInfoMap>(mNbInfo.Bytes(), key, &NbInfoMapEntry::font_key);
  return entry ? std::optional(View(entry->postscript_name())) : std::nullopt;
}

void DeleteStaleFontMapFiles(const std::string& metadataFolder, bool ownAreInUse) {
  const auto names = utils::FetchFilesInDirectory(metadataFolder);
  if (!names || names->size() <= 1) return;  // A lone file is left alone.
  for (const std::string& name : *names) {
    if (IsStale(name, ownAreInUse)) utils::RemoveFile(metadataFolder + name);
  }
}

}  // namespace vl
