#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "nimbra/service.h"

namespace mirrant {

/// Where activated fonts lie, inside the data folder. Their files have no extension. No separator at the end.
std::string SystemFontsFolder();
std::string PseudoFontsFolder();

/// The stand-in for the Mirrant desktop sync service: it puts the fonts that one user wants synced into the system
/// fonts folder and takes the others out. Create it before the cloud-font client starts, which watches only folders
/// that exist by then, and destroy it before the service. Any thread.
///
///   nimbra::Service service;
///   mirrant::SyncService sync(service, userID);
class SyncService {
 public:
  /// Creates both folders and brings the system fonts in line with the user's wishes.
  SyncService(nimbra::Service& service, std::string userID, std::chrono::milliseconds delay = {});
  ~SyncService();

  /// How long later wishes take, on the injected clock.
  void SetDelay(std::chrono::milliseconds delay);

  /// Later wishes are ignored, until `SetDelay`.
  void NeverDeliver();

 private:
  struct Delivery {
    nimbra::OfferedFont font;
    bool wanted;
    std::chrono::milliseconds due;
  };

  void CatchUp();
  void OnWish(const std::string& userID, const nimbra::OfferedFont& font, bool wanted);
  void Run();
  void Deliver(const nimbra::OfferedFont& font, bool wanted) const;

  nimbra::Service& service_;
  const std::string userID_;
  const std::string folder_ = SystemFontsFolder();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::milliseconds> delay_;
  std::deque<Delivery> deliveries_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mirrant
