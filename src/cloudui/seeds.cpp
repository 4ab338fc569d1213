// How the host hears of the manager's changes, and of the network's.

#include "folvane/cloud/seeds.h"

#include "activation_mgr.h"
#include "folvane/cloud/network.h"
#include "folvane/object/observer.h"
#include "plugin/factory.h"

namespace {

using namespace std::chrono_literals;
using Manager = CloudFontActivationMgr;

// A snapshot of the manager's three change counters. A holder starts at kNoSeed and finds out what
// changed by comparing its copy with the live ones.
struct Seeds {
  static Seeds Live() { return {Manager::GetFontSetSeed(), Manager::GetFamilySeed(), Manager::GetFontSeed()}; }

  std::int32_t fontSet = Manager::kNoSeed;
  std::int32_t families = Manager::kNoSeed;
  std::int32_t fonts = Manager::kNoSeed;
};

class VellocFontSeedMgr final : public CKvUnknown<IVellocFontSeedMgr> {
 public:
  using CKvUnknown::CKvUnknown;

  std::int32_t GetSeed(std::int32_t index) const override {
    switch (static_cast<Change>(index)) {
      case Change::kFamilies: return seeds_.families;
      case Change::kFonts: return seeds_.fonts;
      default: return seeds_.fontSet;
    }
  }

  // Before the client starts there is nothing to be behind on. Afterwards the dirty flag alone is
  // enough to be out of date, even with equal seeds.
  bool IsUpToDate() const override { return !HasStarted() || (!dirty_ && IsUpToDateIgnoringDirty()); }
  bool IsUpToDateIgnoringDirty() const override { return Compare() == Change::kNone; }
  bool IsFontSetUpToDate() const override { return Compare() != Change::kFontSet; }
  Change Compare() const override { return HasStarted() ? CompareWith(Seeds::Live()) : Change::kNone; }

  Change Update(bool force) override {
    if (!HasStarted()) return Change::kNone;
    // Read once, so the seeds stored are the ones compared; a change that comes in between is left
    // for the next call.
    const Seeds live = Seeds::Live();
    const Change change = force ? Change::kFontSet : CompareWith(live);
    if (change == Change::kNone) return change;
    // Stored before the broadcast, so a listener that calls Compare does not find the same change
    // again.
    seeds_ = live;
    Broadcast(GetExecutionContextSession(),
              change == Change::kFontSet ? kCloudFontSetChangedMsg : kCloudFontsChangedMsg, kIID);
    return change;
  }

  bool IsDirty() const override { return dirty_; }
  void SetDirty() override { dirty_ = true; }
  void ClearDirty() override { dirty_ = false; }

 private:
  static bool HasStarted() { return IVellocUtils::Get()->GetClientStatus() != IVellocUtils::ClientStatus::kNotStarted; }

  Change CompareWith(const Seeds& live) const {
    // The widest change wins: if all three seeds moved, the answer is kFontSet.
    if (live.fontSet != seeds_.fontSet) return Change::kFontSet;
    if (live.families != seeds_.families) return Change::kFamilies;
    return live.fonts != seeds_.fonts ? Change::kFonts : Change::kNone;
  }

  Seeds seeds_;
  bool dirty_ = false;
};
IMPLEMENTATION(VellocFontSeedMgr);

class VellocNotificationHandler final : public CKvUnknown<IVellocNotificationHandler> {
 public:
  using CKvUnknown::CKvUnknown;

  // A seed is marked as seen only when it is reached. If all three moved, the first call gives
  // kFontSet, the second reports the families and the third the fonts, both as kFamiliesOrFonts.
  Change CheckAll() override {
    if (CheckFontSet()) return Change::kFontSet;
    return CheckFamilies() || CheckFonts() ? Change::kFamiliesOrFonts : Change::kNone;
  }

  bool CheckFontSet() override { return Check(seeds_.fontSet, Manager::GetFontSetSeed()); }
  bool CheckFontSetOrFamilies() override { return CheckFontSet() || CheckFamilies(); }
  bool CheckFonts() override { return Check(seeds_.fonts, Manager::GetFontSeed()); }

 private:
  // True once per change: going from 7 to 8 stores 8 and answers true, and the next call compares
  // 8 with 8.
  static bool Check(std::int32_t& seed, std::int32_t live) { return std::exchange(seed, live) != live; }
  bool CheckFamilies() { return Check(seeds_.families, Manager::GetFamilySeed()); }

  Seeds seeds_;
};
IMPLEMENTATION(VellocNotificationHandler);

class VLNotificationWatcherIdleTask final : public CIdleTask {
 public:
  using CIdleTask::CIdleTask;

  std::chrono::milliseconds RunTask() override {
    if (const Ref seeds = QuerySession<IVellocFontSeedMgr>(); seeds && !seeds->IsUpToDate()) {
      // A new font set marks the seed manager dirty, which makes the Update below a forced one.
      // Update does not clear the flag; ClearDirty does.
      if (seeds->Compare() == IVellocFontSeedMgr::Change::kFontSet) seeds->SetDirty();
      seeds->Update(seeds->IsDirty());
    }
    return kPeriod;
  }

 private:
  static constexpr auto kPeriod = 1s;
};
IMPLEMENTATION(VLNotificationWatcherIdleTask);

class VLNetworkWatcherIdleTask final : public CIdleTask {
 public:
  using CIdleTask::CIdleTask;

  std::chrono::milliseconds RunTask() override {
    const bool wasOnline = std::exchange(online_, IsOnline());
    // Only the step from offline to online reconnects. The member starts out false, so a first run
    // that finds the network up counts as such a step.
    if (online_ && !wasOnline) {
      if (const Ref host = UtilsBoss::QueryUtils<ICloudFontUtils>()) host->Reconnect();
    }
    return online_ ? kOnlinePeriod : kOfflinePeriod;
  }

 private:
  static constexpr auto kOnlinePeriod = 30s;
  static constexpr auto kOfflinePeriod = 15s;

  bool online_ = false;
};
IMPLEMENTATION(VLNetworkWatcherIdleTask);

}  // namespace
