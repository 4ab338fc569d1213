#include <algorithm>
#include <filesystem>
#include <future>
#include <random>
#include <system_error>

#include "figure.h"
#include "nimbra/service.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "os/process.h"
#include "velloc/velloc.h"
#include "zut/client.h"

namespace {

constexpr int kStylesPerFamily = 4;
constexpr int kRuns = 9;
constexpr int kCatalogueFonts = 20'000;

/// A service of generated fonts on a data folder of its own.
class Cloud {
 public:
  Cloud(int families, std::uint32_t cacheMode)
      : fonts_(nimbra::GenerateFonts(families, kStylesPerFamily, nimbra::ReadFonts().at(0).file)),
        cacheMode_(cacheMode) {
    // The application makes its data folder before anything looks into it, and so does this.
    if (const auto error = os::CreateDirectories(folder_)) throw std::system_error(error, folder_);
    os::SetDataFolder(folder_);
    ZutInit(GRUser::Instance().GetProcFetcher());
    service_.emplace(fonts_);
  }

  // The service ends before its folder goes, since it writes there until it ends.
  ~Cloud() {
    Stop();
    service_.reset();
    ZutTerminate();
    os::RemoveTree(folder_);
  }

  /// Returns when the catalogue is loaded.
  void Start() {
    const auto done = std::make_shared<std::promise<void>>();
    const auto once = std::make_shared<std::once_flag>();
    const auto onStatus = [done, once](void*, vl::VLStatusCode status, const vl::VLError& error) {
      if (error.fatal) std::terminate();
      if (status == vl::VLStatusCode::Done_Initialized) std::call_once(*once, [&] { done->set_value(); });
      return true;
    };
    clientId_ = vl::VLInitialize({.trackingID = "bench",
                                  .userID = "bench@example.org",
                                  .accessToken = "token",
                                  .statusCallback = onStatus,
                                  .cacheModeBits = cacheMode_});
    done->get_future().wait();
  }

  void Stop() const { vl::VLTerminate(clientId_); }

  /// Until the library has stopped fetching display fonts.
  void Settle() const {
    constexpr std::chrono::milliseconds kQuietPeriod{300};
    for (std::size_t requests = 0, before = 1; requests != before;) {
      std::this_thread::sleep_for(kQuietPeriod);
      before = std::exchange(requests, service_->Requests(nimbra::RequestKind::kFont).size());
    }
  }

  const std::vector<nimbra::OfferedFont>& Fonts() const { return fonts_; }

 private:
  const std::string folder_ = std::filesystem::temp_directory_path() / ("velloc-bench-" + os::NewGuid());
  const std::vector<nimbra::OfferedFont> fonts_;
  const std::uint32_t cacheMode_;
  std::optional<nimbra::Service> service_;
  std::string clientId_;
};

/// From `VLInitialize` to the loaded model, with the catalogue and 200 display fonts on disk from an earlier run.
double CatalogueWarmMilliseconds() {
  Cloud cloud(kCatalogueFonts / kStylesPerFamily, vl::cache_mode::kCloudFonts);
  cloud.Start();
  cloud.Settle();
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    cloud.Stop();
    times.push_back(bench::Milliseconds([&] { cloud.Start(); }));
  }
  return bench::Median(times);
}

/// Every name is a new one, so each lookup searches the mapped table.
double MappedLookupMilliseconds(int fonts) {
  constexpr std::ptrdiff_t kNamesPerRun = 1000;
  Cloud cloud(fonts / kStylesPerFamily, vl::cache_mode::kUsedFonts);
  cloud.Start();
  std::vector<std::string> names;
  for (const auto& font : cloud.Fonts()) names.push_back(font.postScriptName);
  std::ranges::shuffle(names, std::mt19937());

  std::vector<double> times;
  for (auto next = names.begin(); times.size() < kRuns; next += kNamesPerRun) {
    const std::vector<std::string> batch(next, next + kNamesPerRun);
    times.push_back(bench::Milliseconds(
        [&] { vl::VLFindFonts(batch, {}, {}, vl::VLFontOperationMode::kFindOnly, vl::VLTaskPriority::kNormal); }));
  }
  return bench::Median(times) / kNamesPerRun;
}

const bench::Figure kCatalogueWarm("catalogue_warm_ms", CatalogueWarmMilliseconds);
const bench::Figure kFindGrowth("find_by_name_growth",
                                [] { return MappedLookupMilliseconds(200'000) / MappedLookupMilliseconds(20'000); });

}  // namespace
