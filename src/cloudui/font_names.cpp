// The manager's answers about names, and the fonts that previews are drawn in.

#include "activation_mgr.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/session.h"
#include "zut/font_engine.h"

namespace {

constexpr std::size_t kFontDictCacheCapacity = 500;

}  // namespace

bool HostHasFont(const std::string& name) {
  const Ref fonts = QuerySession<IFontMgr>();
  return fonts && !name.empty() && fonts->QueryFont(name);
}

// A colon counts as a blank, so "Family:Bold" is looked up as "Family Bold". A font qualifies once
// it has a record, even if its data has not arrived.
bool CloudFontActivationMgr::IsCloudFontName(Name name) const {
  const std::string key = BlankColon(name);
  return records_.HasFont(key) || records_.HasFamily(key) || !records_.FontNameOfEngineName(key).empty();
}

std::string CloudFontActivationMgr::GetFamilyNameOfFont(Name fontName) const {
  return records_.FamilyNameOf(BlankColon(fontName));
}

std::string CloudFontActivationMgr::GetFamilySlug(Name fontName) const {
  return records_.FamilyOf(BlankColon(fontName)).GetFamilySlug();
}

IVellocUtils::Names CloudFontActivationMgr::GetSimilarFontNames(Name name) const {
  Names names;
  for (const vl::VLFont& similar : records_.Font(records_.DisplayFontNameOr(BlankColon(name))).GetSimilarFonts())
    names.push_back(similar.GetFontName());
  return names;
}

bool CloudFontActivationMgr::IsFamilyFavorite(Name fontName) const { return records_.FamilyOf(fontName).IsFavorite(); }

void CloudFontActivationMgr::ToggleFamilyFavorite(Name fontName) const {
  vl::VLFontFamily family = records_.FamilyOf(BlankColon(fontName));
  if (family.IsFavorite()) return family.RemoveFromFavorites(/*notify=*/true);
  family.AddToFavorites(/*notify=*/true);
}

void CloudFontActivationMgr::DownloadFamilyStyles(Name fontName) const { records_.FamilyOf(fontName).DownloadStyles(); }

FontPtr CloudFontActivationMgr::GetFontForName(Name name) {
  if (const auto cached = fontDictCache_.find(name); cached != fontDictCache_.end()) {
    // Keeps the list in order of use, least recent first. A splice leaves list iterators valid, so
    // the one in the map still fits.
    fontDictCacheOrder_.splice(fontDictCacheOrder_.end(), fontDictCacheOrder_, cached->second);
    // Font data can be given up while its preview is cached; such an entry is dropped and built
    // again below.
    if (SVFontDictIsUsable(cached->second->dictionary)) return cached->second->font;
    ForgetCachedFont(name);
  }

  SVBaseRef dictionary = FindDictionary(name);
  const Ref fonts = QuerySession<IFontMgr>();
  FontPtr font = dictionary && fonts ? fonts->CreatePreviewFont(dictionary.Get()) : nullptr;
  if (!font) return nullptr;

  // Room is made first: at 500 entries the least recently used one goes, and the count stays at
  // 500.
  if (fontDictCache_.size() >= kFontDictCacheCapacity) ForgetCachedFont(fontDictCacheOrder_.front().name);
  fontDictCache_[name] = fontDictCacheOrder_.insert(fontDictCacheOrder_.end(), {name, std::move(dictionary), font});
  return font;
}

void CloudFontActivationMgr::ForgetCachedFont(Name name) {
  // The name may live in the very list entry that is erased, as when the front entry is evicted.
  // The call to extract reads it before erase destroys it.
  fontDictCacheOrder_.erase(fontDictCache_.extract(name).mapped());
}

SVBaseRef CloudFontActivationMgr::FindDictionary(Name name) const {
  const auto record = records_.FindFont(records_.DisplayFontNameOr(name));
  // With no record or no data under this name, it is tried as an engine name.
  if (!record || !record->dictionary)
    return records_.FontInFamily(records_.FontNameOfEngineName(name)).GetSharvelFontDict();

  // The memory cache may have given the font's data up since.
  return SVFontDictIsUsable(record->dictionary) ? record->dictionary : record->font.GetSharvelFontDict();
}

void CloudFontActivationMgr::RequestFontByName(Name name) {
  // While the timer runs, requests only queue up for DrainPendingRequests.
  if (!drainTimer_.IsRunning()) return RequestFont(name);
  pendingRequests_.push_back(BlankColon(name));
}

void CloudFontActivationMgr::ScheduleRequestDrain(std::chrono::milliseconds delay) {
  pendingRequests_.clear();
  drainTimer_.StartOnce(delay, [this] { DrainPendingRequests(); });
}

void CloudFontActivationMgr::DrainPendingRequests() {
  // The queue is emptied before the loop, so a request queued meanwhile lands in a fresh list and
  // does not disturb the iteration.
  for (const std::string& name : std::exchange(pendingRequests_, {})) {
    if (!GetFontForName(name)) RequestFont(name);
  }
}

void CloudFontActivationMgr::RequestFont(Name name) {
  const std::string fontName = BlankColon(name);
  const auto record = records_.FindFont(fontName);
  if (!record) return;
  if (record->font.IsReady()) {
    // A ready font with no preview goes through Fetch, which reports it at once through
    // OnFontChanged.
    if (!GetFontForName(fontName)) Fetch(record->font);
    return;
  }

  const vl::VLFontFamily family = records_.FamilyOf(fontName);
  // Until the family is ready, or if it does not list the font, this font is empty and the display
  // font is fetched instead.
  const vl::VLFont font = family.IsReady() ? records_.FontInFamily(fontName) : vl::VLFont();
  Fetch(font.IsEmpty() ? family.GetDisplayFont() : font);
}

/// A font that is ready calls nobody back.
void CloudFontActivationMgr::Fetch(vl::VLFont font) {
  if (font.IsReady()) return OnFontChanged(font);
  font.ScheduleFontDownload({}, vl::VLFontOperationMode::kFetch, vl::VLTaskPriority::kNormal);
}
