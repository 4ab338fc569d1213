#include "runtime/service/service_link.h"

#include <algorithm>

#include "runtime/library_status.h"
#include "runtime/log.h"

namespace vl {
namespace {

using enum VLErrorCode;

constexpr std::string_view kLogComponent = kAdapterLogComponent;

struct Translation {
  std::initializer_list<int> kinds;
  VLErrorCode code;
  std::string_view text;
};

const Translation kTranslations[] = {
    {{0, 118}, Error_None, "No Error"},
    {{50, 51}, Error_UserOffline, "User offline: "},
    {{52, 53, 105}, Error_NimbraUnreachable, "Nimbra server unreachable: "},
    {{101}, Error_AuthTokenInvalid, "Authentication token used is invalid: "},
    {{102}, Error_NimbraUnreachable, "Request has incorrect parameters: "},
    {{104, 109, 110, 111}, Error_AuthenticationFailure, "Authentication failure: "},
    {{112, 114}, Error_Forbidden, "Access is Forbiddden: "},
    {{117}, Error_BFEUserError, "BFE User Error: "},
    {{119}, Error_RetryLater, "Retry after "},
};
const Translation kAnyOtherKind{{}, Error_Unknown, "Unknown error: "};

}  // namespace

NBDTaskManager& ServiceLink::GetNimbraTasksManager() {
  const std::scoped_lock lock(mMutex);
  if (!mTaskManager) {
    mTaskManager = std::make_unique<NBDTaskManager>();
    mTaskManager->InitializeV2(mSettings);
  }
  return *mTaskManager;
}

NBDTaskManager* ServiceLink::ExistingClient() {
  const std::scoped_lock lock(mMutex);
  return mTaskManager.get();
}

void ServiceLink::SetUserCredentials(const std::string& userID, const std::string& accessToken) {
  const std::scoped_lock lock(mMutex);
  mSettings.userID = userID;
  mSettings.accessToken = accessToken;
  if (mTaskManager) mTaskManager->SetUserCredentials(userID, accessToken);
}

void ServiceLink::AbortAllPendingTasks() {
  VL_LOG(VL_INFO, "AbortAllPendingTasks: Performing..");
  if (NBDTaskManager* client = ExistingClient()) client->AbortAllPendingTasks();
  VL_LOG(VL_INFO, "AbortAllPendingTasks: Done");
}

void ServiceLink::Terminate() {
  if (NBDTaskManager* client = ExistingClient()) {
    client->AbortAllPendingTasks();
    client->Terminate();
  } else {
    VL_LOG(VL_ERROR, "PlexarTechAdapter::~PlexarTechAdapter :: GetNimbraTasksManager is null");
  }
}

VLError ToVLError(ErrorKind kind, std::string_view detail) {
  VL_LOG(VL_ERROR, "Error Received from PlexarTech is ", kind);
  const auto listed = std::ranges::find_if(kTranslations, [kind](const Translation& translation) {
    return std::ranges::count(translation.kinds, static_cast<int>(kind)) != 0;
  });
  const Translation& translation = listed != std::end(kTranslations) ? *listed : kAnyOtherKind;
  return {translation.code, std::string(translation.text).append(detail)};
}

bool FailureCounter::Report(ErrorKind kind, std::string_view logPrefix, std::string_view detail) {
  if (GetFatalError()) return false;
  VLError error = ToVLError(kind, detail);
  if (CountAndForgive() && (error.code == Error_Unknown || error.code == Error_UserOffline)) {
    VL_LOG(VL_TRACE, logPrefix, ErrorToString(error.code), " response code for sake of Re-initializing");
    error.code = Error_NimbraUnreachable;
  }
  ReportError(AsFatal(std::move(error)));
  return true;
}

}  // namespace vl
