#include "catalogue/font_repo.h"

#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "runtime/guarded.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontRepo";

Guarded<std::shared_ptr<FontRepo>> gFontRepo;

}  // namespace

std::shared_ptr<FontRepo> FontRepo::GetInstance() {
  return gFontRepo.GetOrCreate([] { return std::make_shared<FontRepo>(); });
}

void FontRepo::DeleteInstance() { gFontRepo.Set(nullptr); }

void FontRepo::Reserve(std::size_t families, std::size_t fonts) {
  {
    const std::scoped_lock lock(mFamilyLock);
    mFamilies.reserve(families);
    mPositionByName.reserve(families);
    mFamiliesBySlug.reserve(families);
  }
  const std::scoped_lock lock(mFontLock);
  mFonts.reserve(fonts);
}

void FontRepo::Insert(const FontFamilyPtr& family) {
  if (!family) {
    VL_LOG(VL_DEBUG, "FontRepo::Insert : fontfamily is null");
    return;
  }
  const std::scoped_lock lock(mFamilyLock);
  const auto [entry, isNew] = mPositionByName.try_emplace(family->GetFamilyName(), mFamilies.size());
  (isNew ? mFamilies.emplace_back() : mFamilies[entry->second]) = family;
  mFamiliesBySlug.emplace(family->GetFamilySlug(), family);
}

FontFamilyPtr FontRepo::GetFamily(const std::string& familyName) const {
  const std::scoped_lock lock(mFamilyLock);
  const auto found = mPositionByName.find(familyName);
  return found == mPositionByName.end() ? nullptr : mFamilies[found->second];
}

std::vector<FontFamilyPtr> FontRepo::GetFamiliesOfSlug(const std::string& slug) const {
  const std::scoped_lock lock(mFamilyLock);
  std::vector<FontFamilyPtr> families;
  for (auto [entry, end] = mFamiliesBySlug.equal_range(slug); entry != end; ++entry) families.push_back(entry->second);
  return families;
}

std::vector<FontFamilyPtr> FontRepo::GetFamilies() const {
  const std::scoped_lock lock(mFamilyLock);
  return mFamilies;
}

FontFamilyPtr FontRepo::GetFamilyAt(std::size_t position) const {
  const std::scoped_lock lock(mFamilyLock);
  return position < mFamilies.size() ? mFamilies[position] : nullptr;
}

std::size_t FontRepo::GetFamilyCount() const {
  const std::scoped_lock lock(mFamilyLock);
  return mFamilies.size();
}

void FontRepo::InsertFont(const FontPtr& font) {
  const std::scoped_lock lock(mFontLock);
  mFonts[font->GetKey()] = font;
}

FontPtr FontRepo::FindFont(const std::string& key) const {
  const std::scoped_lock lock(mFontLock);
  const auto found = mFonts.find(key);
  return found == mFonts.end() ? nullptr : found->second;
}

FontPtr FontRepo::GetFont(const std::string& key) const {
  if (key.empty()) return nullptr;
  if (FontPtr font = FindFont(key.starts_with('.') ? key : "." + key)) return font;
  const auto manager = FontManager::Current();
  return manager ? manager->Lookup().GetFontFromNbInfoMap(key) : nullptr;
}

FontPtr FontRepo::GetOrAddFont(const std::string& fontId, const std::string& postScriptName, std::uint64_t fileSize) {
  auto font = std::make_shared<Font>(fontId, FontRecord{.postScriptName = postScriptName, .fileSize = fileSize});
  if (font->GetKey().empty()) return font;
  const std::scoped_lock lock(mFontLock);
  return mFonts.try_emplace(font->GetKey(), font).first->second;
}

}  // namespace vl
