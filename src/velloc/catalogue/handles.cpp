/*
 * Implements the handles for a font, a family and a set as thin shells round a shared pointer to
 * the matching interface. Calls pass through one helper, which tests the pointer and then invokes
 * the interface's virtual method; a few methods test the pointer themselves. The handles keep no
 * other state, so copies of a handle act on the same object. Sets hand out family handles and
 * families hand out font handles, so a chain of calls survives an empty link.
 */
#include "velloc/font_set.h"

// Every operation of a handle goes to the object that it shares. An empty handle answers an empty value.
namespace vl {
namespace {

// `Result` is taken from the interface method, so both branches of the conditional have the same
// type. `Result()` is value-initialised: false, 0, an empty string, the enumerator with value 0 or
// an empty handle. For a void method it is `void()`, which does nothing. The pointer is taken by
// reference and no further share is held, so the handle must not be reassigned or destroyed while
// the call runs.
template <class Object, class Operation, class... Arguments>
auto Forward(const std::shared_ptr<Object>& object, Operation operation, Arguments&&... arguments) {
  using Result = std::invoke_result_t<Operation, Object&, Arguments...>;
  return object ? std::invoke(operation, *object, std::forward<Arguments>(arguments)...) : Result();
}

}  // namespace

// False for an empty handle too, so one test covers both a missing font and one that is not ready.
bool VLFont::IsReady() const { return Forward(mFont, &IVLFont::IsReady); }
// Looks at this handle's own pointer and does not ask the object behind it.
bool VLFont::IsEmpty() const { return !mFont; }
std::string VLFont::GetFontName() const { return Forward(mFont, &IVLFont::GetFontName); }
std::string VLFont::GetFamilyName() const { return Forward(mFont, &IVLFont::GetFamilyName); }
std::string VLFont::GetStyleName() const { return Forward(mFont, &IVLFont::GetStyleName); }
std::string VLFont::GetPostScriptName() const { return Forward(mFont, &IVLFont::GetPostScriptName); }
std::string VLFont::GetLocalizedName(VLLanguage language) const {
  return Forward(mFont, &IVLFont::GetLocalizedName, language);
}
std::string VLFont::GetPath() const { return Forward(mFont, &IVLFont::GetPath); }
std::string VLFont::GetNbID() const { return Forward(mFont, &IVLFont::GetNbID); }
VLFontType VLFont::GetFontType() const { return Forward(mFont, &IVLFont::GetFontType); }
std::string VLFont::GetFontFilePath() const { return Forward(mFont, &IVLFont::GetFontFilePath); }
std::uint64_t VLFont::GetFontFileSize() const { return Forward(mFont, &IVLFont::GetFontFileSize); }
// `Forward` would answer 0 for an empty handle. The interface's constant, 1, is given instead, and
// the usage flags likewise give 0x40000000.
std::uint32_t VLFont::GetFontUseState() const { return mFont ? mFont->GetFontUseState() : kUseState; }
std::uint32_t VLFont::GetUsageFlags() const { return mFont ? mFont->GetUsageFlags() : kUsageFlags; }
VLLanguage VLFont::GetDefaultLanguage() const { return Forward(mFont, &IVLFont::GetDefaultLanguage); }
bool VLFont::IsVariableFont() const { return Forward(mFont, &IVLFont::IsVariableFont); }
bool VLFont::IsRecentlyAdded() const { return Forward(mFont, &IVLFont::IsRecentlyAdded); }
// An empty handle gives `kAny`, the enumerator with value 0, just as a font without such a tag
// does. The six getters below work the same way.
VLFontClassification VLFont::GetFontClassification() const { return Forward(mFont, &IVLFont::GetFontClassification); }
VLFontWeight VLFont::GetFontWeight() const { return Forward(mFont, &IVLFont::GetFontWeight); }
VLFontWidth VLFont::GetFontWidth() const { return Forward(mFont, &IVLFont::GetFontWidth); }
VLFontXHeight VLFont::GetFontXHeight() const { return Forward(mFont, &IVLFont::GetFontXHeight); }
VLFontContrast VLFont::GetFontContrast() const { return Forward(mFont, &IVLFont::GetFontContrast); }
VLFontCapitals VLFont::GetFontCapitals() const { return Forward(mFont, &IVLFont::GetFontCapitals); }
VLFontNumerals VLFont::GetFontNumerals() const { return Forward(mFont, &IVLFont::GetFontNumerals); }
std::vector<VLFont> VLFont::GetSimilarFonts() const { return Forward(mFont, &IVLFont::GetSimilarFonts); }
// The empty answer here is a null pointer, not an empty family handle, so test it before calling
// through it.
std::shared_ptr<VLFontFamily> VLFont::GetFamily() const { return Forward(mFont, &IVLFont::GetFamily); }
// An empty handle gives `kNotSynced`, whose value is 0.
VLFontSyncStatus VLFont::GetSyncStatus() const { return Forward(mFont, &IVLFont::GetSyncStatus); }
void VLFont::Sync(bool request, bool updateFamily) { Forward(mFont, &IVLFont::Sync, request, updateFamily); }
void VLFont::UnSync(bool request) { Forward(mFont, &IVLFont::UnSync, request); }
// An empty handle drops the callback without calling it, so nobody may wait for an outcome without
// checking `IsEmpty` first.
void VLFont::ScheduleFontDownload(VLFontCallback callback, VLFontOperationMode mode, VLTaskPriority priority) {
  Forward(mFont, &IVLFont::ScheduleFontDownload, std::move(callback), mode, priority);
}
SVBaseRef VLFont::GetSharvelFontDict() const { return Forward(mFont, &IVLFont::GetSharvelFontDict); }
void VLFont::RequestSharvelFontDict(bool flag, VLFontRequestDictCallback callback) {
  Forward(mFont, &IVLFont::RequestSharvelFontDict, flag, std::move(callback));
}
// Copies of this handle share the font, so its data goes for them as well.
void VLFont::FreeMemDataStore() { Forward(mFont, &IVLFont::FreeMemDataStore); }
void VLFont::MarkFontUsed(std::string documentId, VLFontUseOperation operation) {
  Forward(mFont, &IVLFont::MarkFontUsed, std::move(documentId), operation);
}

bool VLFontFamily::IsReady() const { return Forward(mFamily, &IVLFontFamily::IsReady); }
std::string VLFontFamily::GetFamilyName() const { return Forward(mFamily, &IVLFontFamily::GetFamilyName); }
std::string VLFontFamily::GetFamilySlug() const { return Forward(mFamily, &IVLFontFamily::GetFamilySlug); }
VLLanguage VLFontFamily::GetDefaultLanguage() const { return Forward(mFamily, &IVLFontFamily::GetDefaultLanguage); }
// 0 for an empty handle, so a loop over the positions simply does not run.
std::uint64_t VLFontFamily::GetNumFonts() const { return Forward(mFamily, &IVLFontFamily::GetNumFonts); }
VLFont VLFontFamily::GetNthFont(std::uint64_t position) const {
  return Forward(mFamily, &IVLFontFamily::GetNthFont, position);
}
VLFont VLFontFamily::GetDisplayFont() const { return Forward(mFamily, &IVLFontFamily::GetDisplayFont); }
// A value-initialised `VLError` reads `Error_None` and "No Error", which would pass for success.
// An empty handle therefore names its error here; `fatal` keeps its default, false.
VLError VLFontFamily::DownloadStyles() {
  return mFamily ? mFamily->DownloadStyles() : VLError{VLErrorCode::Error_InvalidFont, "Font Family object not valid"};
}
bool VLFontFamily::IsFavorite() const { return Forward(mFamily, &IVLFontFamily::IsFavorite); }
void VLFontFamily::AddToFavorites(bool notify) { Forward(mFamily, &IVLFontFamily::AddToFavorites, notify); }
void VLFontFamily::RemoveFromFavorites(bool notify) { Forward(mFamily, &IVLFontFamily::RemoveFromFavorites, notify); }
VLFamilySyncStatus VLFontFamily::GetSyncStatus() const { return Forward(mFamily, &IVLFontFamily::GetSyncStatus); }
void VLFontFamily::Sync(bool request) { Forward(mFamily, &IVLFontFamily::Sync, request); }
void VLFontFamily::UnSync(bool request) { Forward(mFamily, &IVLFontFamily::UnSync, request); }

std::uint64_t VLFontSet::GetNumFontFamilies() const { return Forward(mSet, &IVLFontSet::GetNumFontFamilies); }
VLFontFamily VLFontSet::GetNthFontFamily(std::uint64_t position) const {
  return Forward(mSet, &IVLFontSet::GetNthFontFamily, position);
}
// The criteria pass through by reference, uncopied. On an empty set handle the result is empty
// again, so `Filter(c).GetNthFontFamily(0).GetDisplayFont().GetFontName()` ends in an empty
// string.
VLFontSet VLFontSet::Filter(const VLFontFilterCriteria& criteria) const {
  return Forward(mSet, &IVLFontSet::Filter, criteria);
}
// The answer does not depend on the families in this set, yet it takes a set object to give it: an
// empty handle features nothing.
VLFontSet VLFontSet::FeaturedFonts() const { return Forward(mSet, &IVLFontSet::FeaturedFonts); }

}  // namespace vl
