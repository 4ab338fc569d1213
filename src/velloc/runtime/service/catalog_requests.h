#pragma once

#include <functional>
#include <string>

#include "runtime/service/cdn_requests.h"

namespace vl {

/// Downloads the catalogue, unless another process is doing so.
class CatalogRequests {
 public:
  /// Gets the catalogue, or an empty text when the stored copy is to be used. It releases the download lock.
  using Completion = std::function<void(std::string)>;

  CatalogRequests(FontManager& manager, ServiceLink& link, const CdnRequests& cdn)
      : mManager(manager), mLink(link), mCdn(cdn) {}

  /// Can hold the event loop for 20 seconds. A failure is fatal, and then `completion` is not called.
  void GetCatalogJson(const std::string& modifiedSince, const Completion& completion);

 private:
  bool WaitForOtherProcess() const;
  void HandleFamiliesInfo(const Completion& completion, std::string json, const TaskErrorPtr& error);

  FontManager& mManager;
  ServiceLink& mLink;
  const CdnRequests& mCdn;
  FailureCounter mCatalogErrorCount;
};

}  // namespace vl
