#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "figure.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/fonts/font_mgr.h"

namespace {

constexpr const char* kOpenPopup = "click font-family-arrow\n";

/// Every installed font has been measured, as on any start but the first.
void WarmUp(Application& application) {
  while (!QuerySession<IFontClassifier>()->IsReady()) application.Play("wait 50");
}

/// One data folder for all figures, since measuring the fonts takes longer than any of them.
const std::string& WarmFolder() {
  static const bench::Folder folder;
  [[maybe_unused]] static const bool warm = [] {
    Application application({.dataFolder = folder.Path(), .offline = true});
    WarmUp(application);
    return true;
  }();
  return folder.Path();
}

/// Plays a script in a process of its own, and answers what that process used.
rusage RunApplication(const std::string& script) {
  std::string folder = WarmFolder(), file = folder + "/bench.script";
  std::string program = std::filesystem::canonical("/proc/self/exe").parent_path();
  while (!std::filesystem::is_regular_file(program + "/folvane") && program != "/")
    program = std::filesystem::path(program).parent_path();
  program += "/folvane";
  std::ofstream(file) << script;

  std::vector<const char*> words{program.c_str(), "--offline",  "--data-dir", folder.c_str(),
                                 "--script",      file.c_str(), nullptr};
  pid_t child = 0;
  int status = -1;
  rusage usage{};
  if (posix_spawn(&child, words[0], nullptr, nullptr, const_cast<char**>(words.data()), environ) == 0)
    wait4(child, &status, 0, &usage);
  if (status != 0) throw std::runtime_error("the application failed: " + program);
  return usage;
}

/// A step with everything that it causes, up to the painted screen.
double Step(Application& application, const std::string& script) {
  return bench::Milliseconds([&] {
    application.Play(script);
    application.GetDesktop().Paint();
  });
}

/// The times of the keys of some searches, a series for each of some applications made one after the other in this
/// process, since the first key after an application's start is the slowest and how slow it is varies from start to
/// start.
const std::vector<std::vector<double>>& SearchKeyTimes() {
  constexpr int kStarts = 12;
  static const std::vector<std::vector<double>> starts = [] {
    std::vector<std::vector<double>> series(kStarts);
    for (std::vector<double>& times : series) {
      Application application({.dataFolder = WarmFolder(), .offline = true});
      WarmUp(application);
      for (const std::string_view word : {"marsel", "serif", "bold", "quiven"}) {
        Step(application, kOpenPopup);
        for (const char letter : word) times.push_back(Step(application, std::string("type ") + letter));
        Step(application, "key Escape");
      }
    }
    return series;
  }();
  return starts;
}

/// Of every key of every start.
double MedianKey() {
  std::vector<double> keys;
  for (const std::vector<double>& times : SearchKeyTimes()) keys.insert(keys.end(), times.begin(), times.end());
  return bench::Median(std::move(keys));
}

/// The slowest key of a start, on average over the starts.
double SlowestKey() {
  const std::vector<std::vector<double>>& starts = SearchKeyTimes();
  double sum = 0;
  for (const std::vector<double>& times : starts) sum += std::ranges::max(times);
  return sum / static_cast<double>(starts.size());
}

/// Twenty of the small rows fill the popup.
double ScrollPage() {
  constexpr int kPages = 21;
  Application application({.dataFolder = WarmFolder(), .offline = true});
  WarmUp(application);
  Step(application, std::string(kOpenPopup) + "click sample-small");
  const double time = bench::MedianMilliseconds(kPages, [&] { Step(application, "key PageDown"); });
  Step(application, "click sample-medium");
  return time;
}

/// With every family open.
double PeakMemoryAfterScrolling() {
  constexpr std::size_t kRowsPerPage = 16;
  constexpr double kKilobytesPerMegabyte = 1024;
  std::size_t rows = 0;
  std::string family;
  {
    const Application application({.dataFolder = WarmFolder(), .offline = true});
    for (const FamilyPtr& each : QuerySession<IFontMgr>()->GetFamilies()) {
      rows += 1 + each->GetFaces().size();
      if (family.empty() && each->GetFaces().size() > 1) family = each->GetName().Utf8();
    }
  }
  std::string script = kOpenPopup;
  if (!family.empty()) script += "holding Ctrl click font-list \"" + family + "\" expander\n";
  for (std::size_t row = 0; row < rows; row += kRowsPerPage) script += "key PageDown\n";
  return RunApplication(script).ru_maxrss / kKilobytesPerMegabyte;
}

/// The process's end is counted too.
double StartToPopup() {
  constexpr int kStarts = 5;
  WarmFolder();
  return bench::MedianMilliseconds(kStarts, [] { RunApplication(std::string(kOpenPopup) + "wait 0"); });
}

const bench::Figure kStart("start_to_popup_ms", StartToPopup);
const bench::Figure kMedianKey("search_key_median_ms", MedianKey);
const bench::Figure kSlowestKey("search_key_max_ms", SlowestKey);
const bench::Figure kPage("scroll_page_ms", ScrollPage);
const bench::Figure kMemory("scroll_all_rss_mb", PeakMemoryAfterScrolling);

}  // namespace
