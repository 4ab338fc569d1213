#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nimbra/fonts.h"
#include "nimbra/task_manager.h"

namespace nimbra {

class Backend;
using plexar::nimbra::ErrorKind;

enum class RequestKind {
  kInitialize,
  kCdnDetails,
  kSubscription,
  kCatalog,
  kFont,
  kSync,
  kSetFavorite,
  kFavoriteCount,
  kFavoritePage,
  kBulkFind,
  kFontUse,
};

/// A request as a client sent it.
struct Request {
  RequestKind kind;
  std::string userID;
  std::string accessToken;
  /// What it is about: a date, a page, a slug, font ids, PostScript names or use records.
  std::vector<std::string> subjects;
};

/// The stand-in for the Nimbra font service. While it lives, every `NBDTaskManager` of the process talks to it;
/// without one they find the service unreachable. One at a time. Any thread.
///
///   nimbra::Service service;                               // The packaged fonts.
///   nimbra::Service service(nimbra::ReadFonts({folder}));  // Or others.
///
/// It keeps each user's favourites and sync wishes in the folder "Nimbra" of the data folder, and accepts any access
/// token that is not empty. Whatever stands in the way of its folders at its start is set aside, with a warning on
/// standard error.
class Service {
 public:
  explicit Service(std::vector<OfferedFont> fonts = ReadFonts());
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  /// Offline, every request fails with `ErrorKind::kOffline`.
  void SetOnline(bool online);

  /// Publishes a new catalogue.
  void SetFonts(std::vector<OfferedFont> fonts);

  /// By default catalogues are sent in gzip, users are entitled to "full", and a service token lasts a day.
  void SetGzip(bool gzip);
  void SetEntitlement(std::string entitlement);
  void SetTokenLifetime(std::chrono::seconds lifetime);

  /// Requests of the kind wait for their answer until `Release`. A blocking request is not held.
  void Hold(RequestKind kind);
  void Release(RequestKind kind);

  /// The next answers of the kind fail, or carry `text` in place of the catalogue, font or page, or of the
  /// catalogue's address in the CDN details.
  void FailNext(RequestKind kind, ErrorKind error, int times = 1, const std::string& message = {});
  void AnswerNextWith(RequestKind kind, const std::string& text, int times = 1);
  /// As `FailNext`, for the next requests of the kind one of whose subjects contains `about`; others pass them by.
  void FailNextAbout(RequestKind kind, const std::string& about, ErrorKind error, int times = 1);

  /// The latest requests of the kind, answered or not, oldest first.
  std::vector<Request> Requests(RequestKind kind) const;

  /// The slugs of the user's favourite families, sorted. Throws `NimbraTaskError` when they cannot be read.
  std::vector<std::string> Favorites(const std::string& userID) const;
  void SetFavorite(const std::string& userID, const std::string& slug, bool favorite);

  /// The fonts that the user wants on their computers. None when their record cannot be read, which is never a record
  /// of no wishes: then no font is unwanted.
  std::optional<std::vector<OfferedFont>> SyncWishes(const std::string& userID) const;
  /// Once the service has found its users' records gone or set them aside, the first call after takes the fonts that
  /// are on the computer, as `isDelivered` tells, for the wishes of its user, unless they have wished since. Later
  /// calls, also for another user, change nothing. False while the wishes stay unknown, as when the records cannot be
  /// read at all: then no font is unwanted.
  bool RestoreSyncWishes(const std::string& userID, const std::function<bool(const OfferedFont&)>& isDelivered);

  /// Hears of every sync request that was granted. It must not call the service. There is one listener; once it has
  /// been replaced it is no longer running.
  using SyncListener = std::function<void(const std::string& userID, const OfferedFont& font, bool wanted)>;
  void SetSyncListener(SyncListener listener);

 private:
  std::shared_ptr<Backend> backend_;
};

}  // namespace nimbra
