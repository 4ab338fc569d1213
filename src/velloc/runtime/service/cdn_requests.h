#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "runtime/guarded.h"
#include "runtime/service/service_link.h"

namespace vl {

class FontManager;

inline constexpr std::string_view kNoToken = "Not able to get CDN token";

/// What the service hands out before anything can be downloaded.
struct CdnDetails {
  std::string downloadUrl;
  std::string catalogUrl;
  std::string serviceToken;
  std::string userEntitlement;
  std::int64_t tokenExpiry = 0;  ///< In seconds since 1970.
};

/// Obtains the download details, with a subscription first where one is needed, and then starts the catalogue request.
/// Any thread.
class CdnRequests {
 public:
  CdnRequests(FontManager& manager, ServiceLink& link, const PlexarTechAdapterParams& params);

  /// Those of the last good answer.
  CdnDetails Details() const { return mDetails.Get(); }

  /// With `forceCatalog` the whole catalogue is fetched afterwards, whatever the entitlement.
  void InitCDNDetails(bool forceCatalog);

  /// Renews the details and waits for the answer. Reports no failure of the request: the caller does.
  ErrorKind FetchCDNDetails();

 private:
  struct ExpiryFault;

  void HandleCDNDetails(bool forceCatalog, const plexar::nimbra::NimbraCDNResult& result, const TaskErrorPtr& error);
  void Accept(const plexar::nimbra::NimbraCDNResult& result);
  const ExpiryFault* Store(const plexar::nimbra::NimbraCDNResult& result, std::string_view tokenLabel);
  bool NeedsSubscription() const;
  void RequestCatalog(bool force, const TaskErrorPtr& error);
  void GrantSubscription();
  void HandleGrantSubscription(const TaskErrorPtr& error);

  FontManager& mManager;
  ServiceLink& mLink;
  const std::string mSchemaVersion;
  const std::string mLocale;
  const std::string mCdnExtra;
  Guarded<CdnDetails> mDetails;
  FailureCounter mCdnErrorCount;
  std::atomic<int> mSubscriptionRequestCount = 0;
};

}  // namespace vl
