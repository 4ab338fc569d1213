#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "nimbra/catalog.h"
#include "nimbra/service.h"
#include "os/clock.h"
#include "os/file_lock.h"

namespace nimbra {

inline plexar::nimbra::TaskErrorPtr MakeError(ErrorKind kind, std::string message) {
  using plexar::nimbra::NimbraTaskError;
  return std::make_shared<NimbraTaskError>(NimbraTaskError{kind, std::move(message)});
}

/// The server's side of the stand-in: what a request is answered with. `Service` sets it up and scripts it, the
/// clients' threads call it. Any thread. A request that it refuses throws a `NimbraTaskError`.
class Backend {
 public:
  /// Null while no `Service` lives.
  static std::shared_ptr<Backend> Current();

  void Record(const Request& request);
  bool IsHeld(RequestKind kind) const;

  /// Checks what every request must pass. Answers the text that was scripted for it, if any.
  std::optional<std::string> Admit(const Request& request);

  plexar::nimbra::NimbraCDNResult CdnDetails(const std::string& schemaVersion, const std::string& locale);
  void GrantSubscription();
  std::string CatalogText(const std::string& token, const std::string& modifiedSince, const std::string& url) const;
  std::string FontBytes(const std::string& token, const std::string& fontId, const std::string& url) const;
  std::vector<plexar::nimbra::NimbraTaskResult> Sync(const Request& request, bool wanted);
  std::optional<std::vector<OfferedFont>> SyncWishes(const std::string& userID) const;
  bool RestoreSyncWishes(const std::string& userID, const std::function<bool(const OfferedFont&)>& isDelivered);
  void SetFavorite(const std::string& userID, const std::string& slug, bool favorite);
  std::vector<std::string> Favorites(const std::string& userID) const;
  std::string FavoritesPage(const std::string& userID, std::uint64_t page) const;
  std::vector<plexar::nimbra::BulkFindFontTaskResult> Find(const std::vector<std::string>& names) const;

 private:
  friend class Service;

  struct Edition {
    std::shared_ptr<const Catalog> catalog;
    std::chrono::sys_seconds published;
  };

  /// A change to several wishes at once, under way: the record that the next start completes should it end midway.
  struct WishesChange {
    std::string record;
    std::unique_ptr<os::FileLock> lock;  ///< Held while the change is under way.
  };

  struct ScriptedAnswer {
    plexar::nimbra::NimbraTaskError error;
    std::string text;
    /// Empty for any request of the kind; else a text that one of the request's subjects contains.
    std::string about;

    bool Concerns(const Request& request) const;
  };

  static void SetCurrent(std::shared_ptr<Backend> backend);

  /// Makes the folder of the users' records, setting aside what stands in its way. Where it was not there, it first
  /// marks the records as lost; when even that fails, it leaves the folder as it is, so that no font is unwanted.
  void PrepareFolder();
  /// Makes `folder` within the data folder, setting aside what stands in its way, with a warning on standard error.
  void CreateFolder(const std::string& folder) const;
  /// False, with a warning on standard error, when the mark cannot be made.
  bool MarkRecordsLost() const;
  /// Where a file, a link or a pipe stands in the place of the user's folder or of their wishes, marks the records
  /// as lost and then sets it aside, telling the user. True when something stood there. Holding `syncMutex_`.
  bool SetAsideLostRecords(const std::string& userID) const;

  /// A family's wishes are recorded one font at a time, so a durable record of the whole change comes first; an end
  /// midway, such as a kill, leaves it for the next start to complete. None for a single font. Holding `syncMutex_`.
  std::optional<WishesChange> BeginChange(const std::string& userID, bool wanted,
                                          const std::vector<const OfferedFont*>& fonts);
  void EndChange(const std::optional<WishesChange>& change);
  enum class Completion {
    kAtStart,        ///< Leaves a change under way in another process to it; the catch-up then tells the fonts.
    kBeforeAChange,  ///< Waits for a change under way to end, and tells the sync listener of each font.
  };
  /// Completes the changes that their writers left midway, in the user's folder. Holding `syncMutex_`.
  void CompleteChanges(const std::string& userID, Completion when);

  void Publish(std::vector<OfferedFont> fonts);
  Edition CurrentEdition() const;
  void CheckServiceToken(const std::string& token) const;
  std::string UserFolder(const std::string& userID) const;
  /// Marks that the records of every user were lost, until the next catch-up restores one user's wishes.
  std::string LostRecordsMark() const { return folder_ + "/records-lost"; }

  std::string folder_;
  std::atomic<bool> gzip_ = true;

  mutable std::mutex mutex_;
  Edition edition_;
  bool online_ = true;
  std::string entitlement_ = "full";
  std::chrono::seconds tokenLifetime_ = std::chrono::hours(24);
  std::map<std::string, os::WallTimePoint> tokenExpiries_;
  std::set<RequestKind> held_;
  std::map<RequestKind, std::deque<ScriptedAnswer>> script_;
  std::map<RequestKind, std::deque<Request>> requests_;

  /// Held from a change of wishes until the listener has heard of it, so that it hears them in order.
  std::mutex syncMutex_;
  Service::SyncListener syncListener_;
};

}  // namespace nimbra
