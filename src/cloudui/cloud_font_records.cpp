/*
 * Keeps what is known of the cloud families and fonts in maps by name, behind a single lock, and
 * answers with copies so that no caller holds a reference into a map. Storing a family also links
 * its fonts to it and gives them empty records, which `StoreFont` fills later. Lookups of a font
 * fall back on its family while its own record is empty. Names are compared as given, so callers
 * apply `BlankColon` beforehand.
 */
#include "cloud_font_records.h"

template <class Value>
std::optional<Value> CloudFontRecords::Find(const Map<Value>& map, Name name) const {
  const std::scoped_lock lock(recordsLock_);
  const auto found = map.find(name);
  return found == map.end() ? std::nullopt : std::optional(found->second);
}

void CloudFontRecords::StoreFamily(Name familyName, FamilyRecord record) {
  const std::scoped_lock lock(recordsLock_);
  for (const std::string& fontName : record.fontNames) {
    // The first family to claim a font keeps it. The empty record below makes `HasFont` true at
    // once, and leaves a record that is already filled untouched.
    fontToFamily_.try_emplace(fontName, familyName);
    fontRecords_.try_emplace(fontName);
  }
  std::swap(familyRecords_[familyName], record);  // The old one is released after the lock.
}

void CloudFontRecords::StoreFont(Name fontName, FontRecord record) {
  const std::scoped_lock lock(recordsLock_);
  // Has to precede the swap, which takes the engine name out of `record`. The first font with a
  // given engine name keeps it.
  engineNameToFont_.try_emplace(record.engineName, fontName);
  std::swap(fontRecords_[fontName], record);
}

void CloudFontRecords::EmptyFontRecords() {
  // Declared before the lock and so destroyed after it: the old fonts and dictionaries are
  // released once the lock is free. The keys stay, so `HasFont` still knows the fonts.
  std::vector<FontRecord> released;
  const std::scoped_lock lock(recordsLock_);
  for (auto& [name, record] : fontRecords_) released.push_back(std::exchange(record, {}));
}

std::optional<FamilyRecord> CloudFontRecords::FindFamily(Name familyName) const {
  return Find(familyRecords_, familyName);
}

std::optional<FontRecord> CloudFontRecords::FindFont(Name fontName) const { return Find(fontRecords_, fontName); }

bool CloudFontRecords::HasFamily(Name familyName) const {
  const std::scoped_lock lock(recordsLock_);
  return familyRecords_.contains(familyName);
}

bool CloudFontRecords::HasFont(Name fontName) const {
  const std::scoped_lock lock(recordsLock_);
  return fontRecords_.contains(fontName);
}

std::string CloudFontRecords::FamilyNameOf(Name fontName) const { return Find(fontToFamily_, fontName).value_or(""); }

std::string CloudFontRecords::FontNameOfEngineName(Name engineName) const {
  return Find(engineNameToFont_, engineName).value_or("");
}

std::string CloudFontRecords::DisplayFontNameOr(Name name) const {
  const auto record = FindFamily(name);
  return record ? record->displayFontName : name;
}

vl::VLFontFamily CloudFontRecords::Family(Name familyName) const {
  const std::scoped_lock lock(recordsLock_);
  const auto found = familyRecords_.find(familyName);
  return found == familyRecords_.end() ? vl::VLFontFamily() : found->second.family;
}

vl::VLFont CloudFontRecords::FontInFamily(Name fontName) const {
  for (vl::VLFont& font : FontsOf(FamilyOf(fontName))) {
    // `FontsOf` returns a vector of its own, so moving a font out of it leaves the family
    // unchanged. No match gives an empty font.
    if (font.GetFontName() == fontName) return std::move(font);
  }
  return {};
}

vl::VLFont CloudFontRecords::Font(Name fontName) const {
  const auto record = FindFont(fontName);
  return record && !record->font.IsEmpty() ? record->font : FontInFamily(fontName);
}

std::string BlankColon(std::string name) {
  // Only the first colon is replaced: "A:B:C" becomes "A B:C".
  if (const std::size_t colon = name.find(':'); colon != std::string::npos) name[colon] = ' ';
  return name;
}

std::vector<vl::VLFont> FontsOf(const vl::VLFontFamily& family) {
  std::vector<vl::VLFont> fonts(family.GetNumFonts());
  for (std::size_t i = 0; i < fonts.size(); ++i) fonts[i] = family.GetNthFont(i);
  return fonts;
}
