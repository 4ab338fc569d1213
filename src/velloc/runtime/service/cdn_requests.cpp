/*
 * Gets the download URLs and the service token, keeps them in mDetails and moves on to the
 * catalogue. InitCDNDetails schedules the request and HandleCDNDetails takes the answer: it stores
 * good details, then either requests the catalogue or first asks for a subscription, whose answer
 * leads back to InitCDNDetails with forceCatalog set. FetchCDNDetails is the blocking variant,
 * which shares Store but starts no catalogue request.
 */
#include "runtime/service/cdn_requests.h"

#include <stdexcept>

#include "catalogue/catalog_store.h"
#include "catalogue/font_manager.h"
#include "runtime/library_status.h"
#include "runtime/log.h"
#include "storage/utils.h"

namespace vl {
namespace {

using plexar::nimbra::NimbraCDNResult;

constexpr std::string_view kLogComponent = kAdapterLogComponent;
constexpr int kMostSubscriptionRequests = 3;

}  // namespace

/// Why the expiry in a token could not be read.
struct CdnRequests::ExpiryFault {
  VLError ToError(const std::string& function) const {
    return {.code = VLErrorCode::Error_Unknown,
            .text = "Exception in vl::PlexarTechAdapter::" + function + ": " + kind + " for " + message,
            .fatal = true};
  }

  const char* kind;
  const char* message;
};

CdnRequests::CdnRequests(FontManager& manager, ServiceLink& link, const PlexarTechAdapterParams& params)
    : mManager(manager),
      mLink(link),
      mSchemaVersion(params.schemaVersion),
      mLocale(params.locale),
      mCdnExtra(params.cdnExtra) {}

void CdnRequests::InitCDNDetails(bool forceCatalog) {
  VL_LOG(VL_TRACE, "Scheduling task for getting CDN token.");
  NBDTaskManager& client = mLink.GetNimbraTasksManager();
  client.InitCDNDetails(mManager.WhileRunning(std::bind_front(&CdnRequests::HandleCDNDetails, this, forceCatalog)),
                        mSchemaVersion, mLocale, mCdnExtra);
  if (const TaskErrorPtr error = client.GetError(); FailedBeyondNotModified(error)) {
    mCdnErrorCount.Report(error->kind, "InitCDNDetails : Overriding ", kNoToken);
  }
}

void CdnRequests::HandleCDNDetails(bool forceCatalog, const NimbraCDNResult& result, const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response for CDN token request.");
  if (!Failed(error)) {
    Accept(result);
  } else if (mCdnErrorCount.Report(error->kind, "HandleCDNDetails : Overriding ", kNoToken)) {
    return;
  } else {
    VL_LOG(VL_ERROR, "Init CDN details request received an error:", error->kind);
  }
  // forceCatalog ends the cycle: after a subscription attempt it is true, so an entitlement that
  // still does not end in "full" is not sent round again.
  if (!forceCatalog && NeedsSubscription()) return GrantSubscription();
  RequestCatalog(forceCatalog, error);
}

void CdnRequests::Accept(const NimbraCDNResult& result) {
  // Clears a standing fatal error too, which would otherwise make ReportError below refuse the new
  // one. The status is left as it is.
  SetVlError({});
  const ExpiryFault* fault = Store(result, "  access token: ");
  if (!fault) return mCdnErrorCount.Reset();

  VL_LOG(VL_ERROR, "Exception in vl::PlexarTechAdapter::HandleCDNDetails: ", fault->message);
  VLError error = fault->ToError("HandleCDNDetails");
  // A forgiven fault changes the code alone; the text and the fatal flag stay.
  if (mCdnErrorCount.CountAndForgive()) {
    VL_LOG(VL_TRACE, "HandleCDNDetails : Overriding unknown response code for sake of Re-initializing");
    error.code = VLErrorCode::Error_NimbraUnreachable;
  }
  ReportError(std::move(error));
}

ErrorKind CdnRequests::FetchCDNDetails() {
  VL_LOG(VL_TRACE, "Sending synchronous request for getting CDN token.");
  const NimbraCDNResult result = mLink.GetNimbraTasksManager().InitCDNDetails(mSchemaVersion, mLocale, mCdnExtra);
  // Returns before Store, so after a failed request the old details stay in use. A token with a
  // bad expiry does get stored, and the answer is then kNone although the error is reported.
  if (result.status != ErrorKind::kNone) return result.status;
  if (const ExpiryFault* fault = Store(result, "  token: ")) {
    VL_LOG(VL_ERROR, "vl::PlexarTechAdapter::FetchCDNDetails: ", fault->message);
    ReportError(fault->ToError("FetchCDNDetails"));
  }
  return ErrorKind::kNone;
}

/// A token without a readable expiry is stored all the same, with the expiry of the one before.
auto CdnRequests::Store(const NimbraCDNResult& result, std::string_view tokenLabel) -> const ExpiryFault* {
  static constexpr ExpiryFault kNoNumber{"invalid_argument", "invalid stoi argument"};
  static constexpr ExpiryFault kOutOfRange{"out_of_range", "stoi argument out of range"};

  CdnDetails details{result.downloadUrl, result.catalogUrl, result.token, result.entitlement, Details().tokenExpiry};
  const ExpiryFault* fault = nullptr;
  const std::size_t equals = result.token.find('=');
  // A token without both marks is no fault: it is stored with the previous expiry.
  if (equals != std::string::npos && result.token.find('~') != std::string::npos) {
    try {
      // Reads the number after the first '=' and stops at the first character that is no digit:
      // "exp=1700000000~x" gives 1700000000. "exp=~x" has no digits and gives kNoNumber; a number
      // beyond the range of int gives kOutOfRange.
      details.tokenExpiry = std::stoi(result.token.substr(equals + 1));
      VL_LOG(VL_TRACE, "CDN details received:");
      VL_LOG(VL_TRACE, "  Download url: ", details.downloadUrl);
      VL_LOG(VL_TRACE, "  Catalog url: ", details.catalogUrl);
      VL_LOG(VL_TEST, tokenLabel, Masked(details.serviceToken));
      VL_LOG(VL_TEST, "  token expiry time: ", details.tokenExpiry);
    } catch (const std::invalid_argument&) {
      fault = &kNoNumber;
    } catch (const std::out_of_range&) {
      fault = &kOutOfRange;
    }
  }
  mDetails.Set(std::move(details));
  return fault;
}

bool CdnRequests::NeedsSubscription() const {
  const std::string entitlement = Details().userEntitlement;
  // With a cdnMode other than 0, "trial" needs a subscription, while "full" and an empty
  // entitlement do not.
  return mManager.Config()->params.cdnMode != 0 && !entitlement.empty() && !utils::EndsWith(entitlement, "full");
}

void CdnRequests::RequestCatalog(bool force, const TaskErrorPtr& error) {
  CatalogStore& store = mManager.Catalogs();
  // `made` holds an error code, so `!made` means that the directory could be made.
  if (const std::error_code made = store.ConstructCatalogDir(mSchemaVersion, mLocale); !made) {
    store.UpdateCacheMetadata(Details().userEntitlement);
    mManager.StartJob([&store, force] { store.GetCatalog(force); });
  } else {
    constexpr const char* kComplaint = "Unable to create catalog directory";
    // When the request had failed as well, its error is the one reported, and the directory's
    // error is dropped.
    ForceError(AsFatal(Failed(error)
                           ? ToVLError(error->kind, kComplaint)
                           : VLError{utils::ErrorCodeOfFailedChange(made, VLErrorCode::Error_CacheDirNotPresent),
                                     kComplaint + std::string(": ") + made.message()}));
  }
  mLink.GetNimbraTasksManager().SetError(error);
}

void CdnRequests::GrantSubscription() {
  ++mSubscriptionRequestCount;
  mLink.GetNimbraTasksManager().GrantSubscription(
      {}, mManager.WhileRunning(std::bind_front(&CdnRequests::HandleGrantSubscription, this)));
}

void CdnRequests::HandleGrantSubscription(const TaskErrorPtr& error) {
  VL_LOG(VL_TRACE, "Received response for grant subscription request.");
  const bool offline = ToVLError(KindOf(error)).code == VLErrorCode::Error_UserOffline;
  // The count is raised before sending, so the first answer sees 1: offline at 1 and 2 sends
  // again, at 3 it gives up. Other failures are not repeated, and go on to InitCDNDetails like a
  // success.
  if (offline && mSubscriptionRequestCount < kMostSubscriptionRequests) return GrantSubscription();
  mSubscriptionRequestCount = 0;
  InitCDNDetails(/*forceCatalog=*/true);
}

}  // namespace vl
