#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/font_family.h"
#include "runtime/service/service_link.h"

namespace vl {

class FontManager;

/// Reads and changes the user's favourite families at the service.
class FavoriteRequests {
 public:
  FavoriteRequests(FontManager& manager, ServiceLink& link) : mManager(manager), mLink(link) {}

  /// A failure of either becomes the last error, not fatal, and then `done` is not called.
  void GetFavoriteFamiliesCount(const std::string& catalogKind, std::function<void(std::uint64_t)> done);
  void GetFavoriteFamilies(const std::string& catalogKind, std::uint64_t page, std::function<void(std::string)> done);

  /// The family callbacks hear the outcome. Success marks every family of the slug; a second failure undoes the mark.
  void SetFavorite(const std::string& familyName, bool favorite);

 private:
  void HandleFavoriteFamiliesCount(const std::function<void(std::uint64_t)>& done,
                                   const plexar::nimbra::NimbraTaskResult& result, const TaskErrorPtr& error);
  void HandleFamilyStylesInfo(const std::function<void(std::string)>& done, std::string json,
                              const TaskErrorPtr& error);
  void Send(const FontFamily& family, bool favorite);
  void HandleSetFavorite(const std::string& familyName, bool favorite, const TaskErrorPtr& error);
  void Confirm(const std::string& slug, bool favorite) const;
  void Undo(const FontFamilyPtr& family, bool favorite, ErrorKind kind) const;

  FontManager& mManager;
  ServiceLink& mLink;
};

}  // namespace vl
