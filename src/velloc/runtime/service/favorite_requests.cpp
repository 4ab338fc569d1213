#include "runtime/service/favorite_requests.h"

#include "catalogue/client_notifier.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_repo.h"
#include "runtime/library_status.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = kAdapterLogComponent;

void LogServiceError(const plexar::nimbra::NimbraTaskError& error, std::string_view prefix) {
  VL_LOG(VL_ERROR, "Nimbra server error: ", prefix, "\n");
  VL_LOG(VL_ERROR, "  Error code: ", error.kind);
  VL_LOG(VL_ERROR, "  Error message: ", error.message);
}

void ReportFailure(const plexar::nimbra::NimbraTaskError& error, std::string_view detail, std::string_view prefix) {
  ReportError(ToVLError(error.kind, detail));
  VL_LOG(VL_ERROR, "Favorite families request received an error: ", error.kind);
  LogServiceError(error, prefix);
}

}  // namespace

void FavoriteRequests::GetFavoriteFamiliesCount(const std::string& catalogKind,
                                                std::function<void(std::uint64_t)> done) {
  VL_LOG(VL_INFO, "Scheduling task for getting count of favorite families of user.");
  mLink.GetNimbraTasksManager().GetFavoriteFamiliesCount(
      catalogKind,
      mManager.WhileRunning(std::bind_front(&FavoriteRequests::HandleFavoriteFamiliesCount, this, std::move(done))));
}

void FavoriteRequests::HandleFavoriteFamiliesCount(const std::function<void(std::uint64_t)>& done,
                                                   const plexar::nimbra::NimbraTaskResult& result,
                                                   const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response to request for count of favorite families of user.");
  if (Failed(error)) {
    ReportFailure(*error, "Favorite families count request received an error",
                  "PlexarTechAdapter::HandleFavoriteFamiliesCount: ");
  } else {
    VL_LOG(VL_DEBUG, "Favorite families count: ", result.count);
    done(result.count);
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

void FavoriteRequests::GetFavoriteFamilies(const std::string& catalogKind, std::uint64_t page,
                                           std::function<void(std::string)> done) {
  VL_LOG(VL_INFO, "Scheduling task for getting favorite families of user.");
  mLink.GetNimbraTasksManager().GetFavoriteFamilies(
      catalogKind, page,
      mManager.WhileRunning(std::bind_front(&FavoriteRequests::HandleFamilyStylesInfo, this, std::move(done))));
}

void FavoriteRequests::HandleFamilyStylesInfo(const std::function<void(std::string)>& done, std::string json,
                                              const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response to request for favorite families of user.");
  if (Failed(error)) {
    ReportFailure(*error, "Favorite families request received an error", "PlexarTechAdapter::HandleFamilyStylesInfo: ");
  } else {
    VL_LOG(VL_DEBUG, "Favorite families json data length: ", json.size());
    done(std::move(json));
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

void FavoriteRequests::SetFavorite(const std::string& familyName, bool favorite) {
  const FontFamilyPtr family = FontRepo::GetInstance()->GetFamily(familyName);
  if (!family) return;
  VL_LOG(VL_TRACE, "Scheduling task for marking family \"", familyName, " (", family->GetFamilySlug(), ")\" as ",
         favorite ? "favorite." : "unfavorite");
  Send(*family, favorite);
}

void FavoriteRequests::Send(const FontFamily& family, bool favorite) {
  mLink.GetNimbraTasksManager().SetFavorite(
      family.GetFamilySlug(), favorite,
      mManager.WhileRunning(
          std::bind_front(&FavoriteRequests::HandleSetFavorite, this, family.GetFamilyName(), favorite)));
}

void FavoriteRequests::HandleSetFavorite(const std::string& familyName, bool favorite, const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response to request for favoriting family \"", familyName, "\".");
  if (const FontFamilyPtr family = FontRepo::GetInstance()->GetFamily(familyName)) {
    if (!Failed(error)) {
      Confirm(family->GetFamilySlug(), favorite);
    } else if (family->TakeFavoriteRetry()) {
      Send(*family, favorite);
    } else {
      Undo(family, favorite, error->kind);
    }
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

void FavoriteRequests::Confirm(const std::string& slug, bool favorite) const {
  VL_LOG(VL_DEBUG, "\"", slug, "\" ", favorite ? "added to" : "removed from", " favorite fonts.");
  for (const FontFamilyPtr& family : FontRepo::GetInstance()->GetFamiliesOfSlug(slug)) {
    family->SetFavorite(favorite);
    mManager.Notifier().SendFontFamilyUpdateCallBack(
        family, {.text = "Set favorite request for family " + family->GetFamilyName() + " succeeded"});
  }
}

void FavoriteRequests::Undo(const FontFamilyPtr& family, bool favorite, ErrorKind kind) const {
  family->SetFavorite(!favorite);
  mManager.Notifier().SendFontFamilyUpdateCallBack(
      family, ToVLError(kind, "Set favorite request for family " + family->GetFamilySlug() + " received an error"));
  VL_LOG(VL_ERROR, "Set favorite request for family ", family->GetFamilyName(), " received an error: ", kind);
}

}  // namespace vl
