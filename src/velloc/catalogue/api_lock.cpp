#include "catalogue/api_lock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vl {
namespace {

std::mutex gMutex;
std::condition_variable gChanged;
std::thread::id gOwner;
int gDepth = 0;
int gTerminations = 0;

}  // namespace

ApiLock::ApiLock(Purpose purpose) : mPurpose(purpose) {
  const auto givesUp = [&] { return purpose == Purpose::kUse && gTerminations > 0; };
  std::unique_lock lock(gMutex);
  gChanged.wait(lock, [&] { return gDepth == 0 || gOwner == std::this_thread::get_id() || givesUp(); });
  if (givesUp()) return;

  mHeld = true;
  gOwner = std::this_thread::get_id();
  ++gDepth;
  if (purpose == Purpose::kTerminate) ++gTerminations;
  gChanged.notify_all();
}

ApiLock::~ApiLock() {
  if (!mHeld) return;
  const std::scoped_lock lock(gMutex);
  --gDepth;
  if (mPurpose == Purpose::kTerminate) --gTerminations;
  gChanged.notify_all();
}

}  // namespace vl
