/*
 * Builds the session's index of installed fonts from Fontconfig's list and the synced folders.
 * FontFolders watches and lists the folders and passes the result to FontMgr, which drops its
 * index and announces the change if one had been built; the next query builds a new FontIndex from
 * both sources. The source that did not change keeps its font objects. References into the index
 * last until the next change, while shared pointers taken from it stay valid.
 */
#include "folvane/fonts/font_mgr.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <unordered_map>

#include "folvane/fonts/face.h"
#include "folvane/fonts/font_folders.h"
#include "folvane/fonts/font_listing.h"
#include "folvane/fonts/host_font.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "os/folder_watcher.h"

namespace {

constexpr ImplementationID kFontMgrImpl = NamedID("FontMgr");
constexpr ImplementationID kFontFoldersImpl = NamedID("FontFolders");

const BossTable kBosses{
    {.addTo = kSessionBoss, .with = {{IFontMgr::kIID, kFontMgrImpl}, {IFontFolders::kIID, kFontFoldersImpl}}}};

std::vector<FontPtr> MakeFonts(std::vector<IKvFont::Info> infos) {
  std::vector<FontPtr> fonts;
  fonts.reserve(infos.size());
  for (auto& info : infos) fonts.push_back(std::make_shared<HostFont>(std::move(info)));
  return fonts;
}

/// Keeps one face for each style. The file that holds most of the family wins, so that the instances of a variable
/// font all come from one file; after that anything but Type 1.
void DropDuplicateStyles(std::vector<FontPtr>& faces) {
  std::ranges::sort(faces, {}, &IKvFont::GetStyleName);
  if (std::ranges::adjacent_find(faces, {}, &IKvFont::GetStyleName) == faces.end()) return;

  std::unordered_map<std::string, int> facesInFile;
  for (const FontPtr& face : faces) ++facesInFile[face->GetInfo().file];
  std::ranges::sort(faces, {}, [&](const FontPtr& face) {
    const IKvFont::Info& info = face->GetInfo();
    // If one file holds nine of the family's faces and another holds one, the counts -9 and -1 put
    // the first file ahead, and unique keeps the first face of each style. The path settles ties,
    // whatever the order of listing.
    return std::tuple(std::string_view(info.style.Utf8()), -facesInFile[info.file], info.type == IKvFont::Type::kType1,
                      std::string_view(info.file));
  });
  faces.erase(std::ranges::unique(faces, {}, &IKvFont::GetStyleName).begin(), faces.end());
}

/// The installed fonts at one moment.
class FontIndex {
 public:
  explicit FontIndex(const std::vector<FontPtr>& fonts) {
    // The keys view names inside the fonts. The caller's list keeps those alive even when
    // DropDuplicateStyles removes a face.
    std::unordered_map<std::string_view, std::vector<FontPtr>> byFamily;
    for (const FontPtr& font : fonts) byFamily[font->GetFamilyName().Utf8()].push_back(font);

    std::vector<std::pair<KvString, FamilyPtr>> sorted;
    for (auto& [name, faces] : byFamily) {
      DropDuplicateStyles(faces);
      // Sorts without regard to case, then by the name as written. The zero between them sorts
      // below a space, which puts Arial before Arial Black.
      sorted.emplace_back(KvString(name).ToUpper() + KvString(std::string(1, '\0')) + KvString(name),
                          std::make_shared<IFontFamily>(std::move(faces)));
    }
    std::ranges::sort(sorted, {}, &decltype(sorted)::value_type::first);

    byFullName_.reserve(fonts.size());
    byPostScriptName_.reserve(fonts.size());
    for (auto& [key, family] : sorted) Add(std::move(family));
    // After every first name, which a native name of another family never hides.
    for (const FamilyPtr& family : families_) AddNativeNames(family);
  }

  std::span<const FamilyPtr> Families() const { return families_; }

  FamilyPtr FindFamily(const KvString& name) const { return Find(byFamilyName_, name.Utf8()); }

  FontPtr FindFont(const KvString& name) const {
    // A family name wins over a full name, and that over a PostScript name, so a bare family name
    // answers the family's default face.
    if (const FamilyPtr family = FindFamily(name)) return family->GetDefaultFace();
    if (FontPtr font = Find(byFullName_, name)) return font;
    return Find(byPostScriptName_, name.Utf8());
  }

 private:
  template <class Map>
  static typename Map::mapped_type Find(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
  }

  // An emplace leaves an existing entry alone, so of two equal names the one first in sort order
  // stays.
  void Add(FamilyPtr family) {
    for (const FontPtr& face : family->GetFaces()) {
      byFullName_.emplace(face->GetFullName(), face);
      if (!face->GetName().IsEmpty()) byPostScriptName_.emplace(face->GetName().Utf8(), face);
    }
    byFamilyName_.emplace(family->GetName().Utf8(), family);
    families_.push_back(std::move(family));
  }

  void AddNativeNames(const FamilyPtr& family) {
    const bool isNamedNatively = family->GetNativeName() != family->GetName();
    for (const FontPtr& face : family->GetFaces()) {
      if (face->HasNativeNames()) byFullName_.emplace(face->GetNativeFullName(), face);
      // The name that the menus show, also for a face that has no native names of its own.
      if (isNamedNatively) byFullName_.emplace(family->GetNativeFullName(*face), face);
    }
    if (isNamedNatively) byFamilyName_.emplace(family->GetNativeName().Utf8(), family);
  }

  std::vector<FamilyPtr> families_;
  // The text of a key belongs to the object in the same entry, so it lives as long as the entry.
  std::unordered_map<std::string_view, FamilyPtr> byFamilyName_;
  std::unordered_map<KvString, FontPtr> byFullName_;
  std::unordered_map<std::string_view, FontPtr> byPostScriptName_;
};

class FontMgr final : public CKvUnknown<IFontMgr> {
 public:
  using CKvUnknown::CKvUnknown;
  // The list of open faces is global and would otherwise hold fonts past the end of the manager.
  ~FontMgr() override { Face::CloseAll(); }

  std::span<const FamilyPtr> GetFamilies() const override { return Index().Families(); }
  FamilyPtr QueryFamily(const KvString& name) const override { return Index().FindFamily(name); }
  FontPtr QueryFont(const KvString& name) const override { return Index().FindFont(name); }

  UID GetFamilyUID(const KvString& name) override {
    // The next number is the length of names_, so a UID is also its name's position; the first new
    // name gets 1. Numbers outlive changes of the index, and the name need not be installed.
    const auto [entry, isNew] = uids_.try_emplace(name, static_cast<UID>(names_.size()));
    if (isNew) names_.push_back(name);
    return entry->second;
  }

  KvString GetFamilyName(UID family) const override {
    return ToNumber(family) < names_.size() ? names_[ToNumber(family)] : KvString();
  }

  // A preview is not added to the index, so queries by name do not find it.
  FontPtr CreatePreviewFont(SVObject* dictionary) const override {
    const auto face = Face::FromBytes(zut::FontBytesOf(dictionary), 0);
    auto info = face ? DescribeFace(*face) : std::nullopt;
    if (!info) return nullptr;
    info->status = IKvFont::Status::kPreview;
    return std::make_shared<HostFont>(*std::move(info), zut::Hold(dictionary));
  }

  void Exclude(std::vector<std::string> paths) {
    excluded_ = std::move(paths);
    // Exclusion is applied while listing, so the system list has to be made again. Synced fonts
    // are not filtered.
    system_.reset();
    Invalidate();
  }

  void SetSyncedFonts(std::vector<IKvFont::Info> infos) {
    for (auto& info : infos) info.synced = true;
    synced_ = MakeFonts(std::move(infos));
    Invalidate();
  }

 private:
  void Invalidate() {
    // Without an index nobody has asked since the last change, so there is nothing to announce.
    // The index goes before the message, so that an observer who queries at once gets the new
    // fonts.
    if (!index_) return;
    index_.reset();
    Broadcast(this, kFontsChangedMsg, kIID);
  }

  bool IsExcluded(std::string_view file) const {
    return std::ranges::any_of(excluded_, [&](const std::string& path) {
      // The match must end at a folder boundary: /a/fonts covers /a/fonts/x.ttf but not
      // /a/fonts2/x.ttf. The size test comes first, since indexing an equally long file would run
      // past its end.
      return file.starts_with(path) && (file.size() == path.size() || path.ends_with('/') || file[path.size()] == '/');
    });
  }

  const FontIndex& Index() const {
    if (index_) return *index_;
    if (!system_) {
      auto infos = ListSystemFonts();
      std::erase_if(infos, [&](const auto& info) { return IsExcluded(info.file); });
      system_ = MakeFonts(std::move(infos));
    }
    std::vector<FontPtr> fonts = *system_;
    fonts.insert(fonts.end(), synced_.begin(), synced_.end());
    return index_.emplace(fonts);
  }

  std::vector<std::string> excluded_;
  std::vector<FontPtr> synced_;
  mutable std::optional<std::vector<FontPtr>> system_;
  mutable std::optional<FontIndex> index_;

  std::vector<KvString> names_{KvString()};  ///< By UID; 0 is no family.
  std::unordered_map<KvString, UID> uids_{{KvString(), UID{}}};
};
HOST_IMPLEMENTATION(FontMgr);

class FontFolders final : public CKvUnknown<IFontFolders> {
 public:
  using CKvUnknown::CKvUnknown;

  void Exclude(std::vector<std::string> paths) override { Query<FontMgr>(this)->Exclude(std::move(paths)); }

  void SetSyncFolders(std::vector<std::string> folders) override {
    folders_ = std::move(folders);
    watchers_.clear();
    // Watching starts before the listing below, so a change in between is not lost.
    for (const std::string& folder : folders_) {
      watchers_.emplace_back(folder, [this](const auto&) {
        // A burst of changes leads to one scan. The task looks the object up again when it runs,
        // since this one may be gone by then.
        if (rescanPending_.exchange(true)) return;
        RunLater([] {
          if (const Ref self = QuerySession<FontFolders>()) self->Rescan();
        });
      });
    }
    Rescan();
  }

 private:
  void Rescan() {
    // Cleared before the listing, so a change that arrives during it queues another scan.
    rescanPending_ = false;
    std::vector<IKvFont::Info> fonts;
    for (const std::string& folder : folders_) {
      // A folder that cannot be listed keeps the fonts that it was last seen to hold.
      if (auto listed = ListFontFolder(folder)) listed_[folder] = std::move(*listed);
      std::ranges::copy(listed_[folder], std::back_inserter(fonts));
    }
    Query<FontMgr>(this)->SetSyncedFonts(std::move(fonts));
  }

  std::vector<std::string> folders_;
  std::map<std::string, std::vector<IKvFont::Info>> listed_;  ///< The fonts last seen in each folder.
  std::atomic<bool> rescanPending_ = false;
  // Declared last and so destroyed first, because its callbacks use rescanPending_.
  std::list<os::FolderWatcher> watchers_;
};
HOST_IMPLEMENTATION(FontFolders);

}  // namespace
