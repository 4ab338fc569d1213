#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plexar::nimbra {

/// The kinds that have a name here. An answer may carry any other number.
enum class ErrorKind : std::int32_t {
  kNone = 0,
  kOffline = 50,
  kUnreachable = 52,
  kInvalidToken = 101,
  kBadParameters = 102,
  kNotFound = 103,
  kNotModified = 118,
  kRetryLater = 119,
};

struct NimbraTaskError {
  ErrorKind kind = ErrorKind::kNone;
  std::string message;
};

/// Null, or of kind `kNone`, on success.
using TaskErrorPtr = std::shared_ptr<const NimbraTaskError>;

struct NimbraCDNResult {
  std::string downloadUrl;
  std::string catalogUrl;
  std::string token;  ///< "exp=", the expiry in seconds since 1970, "~" and a secret.
  std::string entitlement;
  ErrorKind status = ErrorKind::kNone;  ///< The other fields are valid only with `kNone`.
};

struct NimbraTaskResult {
  TaskErrorPtr error;
  std::uint64_t count = 0;
};

struct BulkFindFontTaskResult {
  std::string fontId;
  std::string postScriptName;  ///< The name that was asked for.
  std::string familyName;
  std::string styleName;
  bool found = false;
  std::uint64_t fileSize = 0;
};

struct ClientSettings {
  bool useStage = false;
  std::string trackingID;
  std::string userID;
  std::string accessToken;
  std::string proxyUserName;
  std::string proxyPassword;
  std::uint64_t timeoutMs = 0;
};

enum class TaskPriority { kLow, kNormal, kHigh };

/// The client of the Nimbra font service. Any thread may make requests. Answers come on the client's own threads,
/// several at once and never from inside the call that asked. A callback must not throw.
class NBDTaskManager {
 public:
  using RequestID = std::uint32_t;
  template <class Result>
  using Callback = std::function<void(Result, TaskErrorPtr)>;

  /// What `UseFont` answers.
  static constexpr std::int32_t kReportAccepted = 0;
  static constexpr std::int32_t kReportFailed = -1;

  NBDTaskManager();
  ~NBDTaskManager();

  /// The application's own client, which knows who is signed in.
  static NBDTaskManager* GetInstance();
  /// A fresh access token; empty while nobody can be signed in.
  std::string GetAccessToken();

  /// Once, before any request. `GetError` tells the outcome.
  void InitializeV2(const ClientSettings& settings);
  void SetUserCredentials(const std::string& userID, const std::string& accessToken);

  /// The calling thread's error. Each request replaces it: by null when the request went out.
  TaskErrorPtr GetError() const;
  void SetError(TaskErrorPtr error);

  /// Requests whose callback has not begun get none, even when the service has acted on them. Never waits.
  void AbortAllPendingTasks();
  /// Aborts, refuses further requests and waits for the callbacks that run on other threads.
  void Terminate();

  RequestID InitCDNDetails(Callback<NimbraCDNResult> done, const std::string& schemaVersion, const std::string& locale,
                           const std::string& extra);
  /// Waits for the answer.
  NimbraCDNResult InitCDNDetails(const std::string& schemaVersion, const std::string& locale, const std::string& extra);
  RequestID GrantSubscription(const std::string& subscription, std::function<void(TaskErrorPtr)> done);

  /// Answers JSON, plain or in gzip; or nothing when the catalogue has not changed since the HTTP date.
  RequestID GetFamilies(const std::string& token, const std::string& modifiedSince, const std::string& catalogUrl,
                        Callback<std::string> done);
  RequestID GetFont(const std::string& fontId, const std::string& downloadUrl, const std::string& token,
                    TaskPriority priority, Callback<std::string> done);

  /// Each answers one result per font.
  RequestID SyncFamily(const std::vector<std::string>& fontIds, bool sync,
                       Callback<std::vector<NimbraTaskResult>> done);
  RequestID SyncFont(const std::string& fontId, bool sync, Callback<std::vector<NimbraTaskResult>> done);

  RequestID SetFavorite(const std::string& slug, bool favorite, std::function<void(TaskErrorPtr)> done);
  RequestID GetFavoriteFamiliesCount(const std::string& catalogKind, Callback<NimbraTaskResult> done);
  /// Pages count from 1 and hold 100 families.
  RequestID GetFavoriteFamilies(const std::string& catalogKind, std::uint64_t page, Callback<std::string> done);

  /// Answers one record per PostScript name, also for those that it does not know.
  RequestID BulkFindFonts(const std::vector<std::string>& names, const std::string& locale,
                          Callback<std::vector<BulkFindFontTaskResult>> done);

  /// Reports a JSON list of use records.
  RequestID UseFont(const std::string& records, std::function<void(std::int32_t)> done);

 private:
  class Connection;
  std::shared_ptr<Connection> connection_;
};

}  // namespace plexar::nimbra
