/*
 * Fetches the user's marks in two rounds: the count comes first, then one posted task for each
 * page, whose slugs lead to the families in the repository. In the other direction, a single
 * change is posted under the family's name together with an undo for the case that it is never
 * sent. The manager is captured by reference throughout, so it must outlive its tasks and
 * callbacks.
 */
#include "catalogue/favorites.h"

#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "nimbra/json.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "runtime/service/plexar_tech_adapter.h"
#include "runtime/task_execution.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";
constexpr std::uint64_t kPageSize = 100;
// With 100 families to a page, this ends the requests at 100000 families.
constexpr std::uint64_t kMostPages = 1000;

/// None of them when any part of the page cannot be read.
std::vector<std::string> ReadSlugs(std::string page) try {
  std::vector<std::string> slugs;
  // A page that does not decode gives an empty list and skips the handler below.
  if (const auto families = plexar::serialize::JsonDecode(std::move(page))) {
    for (const auto& family : families->GetList()) slugs.emplace_back(family["slug"].GetString());
  }
  return slugs;
} catch (const plexar::serialize::JsonTypeError&) {
  VL_LOG(VL_ERROR, "FontManager::ReceivedFavoriteFamilies: Exception occurred while parsing favorites json.");
  return {};
}

void ReceivedFavoriteFamilies(std::string page) {
  const auto repo = FontRepo::GetInstance();
  for (const std::string& slug : ReadSlugs(std::move(page))) {
    // Several families can carry one slug, since a font naming another family splits it off with
    // the same slug.
    for (const FontFamilyPtr& family : repo->GetFamiliesOfSlug(slug)) family->SetFavorite(true);
    if (IsVLBackgroundTerminated()) return;
  }
}

void ReceivedFavoriteFamiliesCount(FontManager& manager, std::uint64_t count) {
  const std::uint64_t pages = CountFavoritePages(count);
  // Pages are numbered from 1, and a count of 0 posts nothing.
  for (std::uint64_t page = 1; page <= pages; ++page) {
    manager.Post({[&manager, page] {
      manager.Adapter()->Favorites().GetFavoriteFamilies(manager.Config()->CatalogKind(), page,
                                                         ReceivedFavoriteFamilies);
    }});
  }
}

}  // namespace

std::uint64_t CountFavoritePages(std::uint64_t families) {
  // The remainder adds one page: 250 families give 2 + 1 = 3, and 300 give 3. Rounding up by
  // adding 99 first could overflow for a huge count.
  return std::min(families / kPageSize + (families % kPageSize != 0), kMostPages);
}

void GetFavoriteFamilies(FontManager& manager) {
  VL_LOG(VL_INFO, "FontManager::GetFavoriteFamilies: requesting favorite families for user.");
  if (const auto error = GetFatalError()) {
    VL_LOG(VL_INFO,
           "FontManager::GetFavoriteFamilies: Not generating request for favorite families due to fatal error: ",
           error->text);
    return;
  }
  manager.Post({[&manager] {
    // bind_front stores copies of its arguments, so std::ref is needed to pass on the manager
    // itself.
    manager.Adapter()->Favorites().GetFavoriteFamiliesCount(
        manager.Config()->CatalogKind(), std::bind_front(ReceivedFavoriteFamiliesCount, std::ref(manager)));
  }});
}

void SendFavorite(FontManager& manager, FontFamily& family, bool favorite) {
  const std::string name = family.GetFamilyName();
  VL_LOG(VL_INFO, "FontManager::SetFavorite: marking family \"", name, "\" as ", favorite ? "favorite" : "unfavorite");
  // The family may be a filter's copy, so the repository's own would be the wrong one to undo.
  const auto undo = [changed = family.shared_from_this(), favorite] { changed->SetFavorite(!favorite); };
  if (RefusesRequests(kLogComponent, "FontManager::SetFavorite")) return undo();
  PlexarTechAdapter* adapter = manager.Adapter();
  if (!adapter) {
    VL_LOG(VL_DEBUG, "FontManager::SetFavorite : mPlexarTechAdapterPtr is null");
    return;
  }
  // The undo owns a reference to the family, which keeps it alive until the task has run or been
  // discarded.
  manager.Post({.mTask = [=] { adapter->Favorites().SetFavorite(name, favorite); }, .mOnDiscarded = undo});
}

}  // namespace vl
