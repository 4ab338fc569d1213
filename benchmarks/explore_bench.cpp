/*
 * Times single script steps on the Explore tab against a large generated catalogue, one figure for
 * keys typed into the search and one for filter clicks. Both go through SlowestStep, which starts
 * an application offline, gives its service the fonts, brings the network up and then replays the
 * steps for several rounds.
 */
#include <algorithm>

#include "app/application.h"
#include "figure.h"

namespace {

constexpr int kCloudFamilies = 5000;
constexpr int kStylesPerFamily = 4;
constexpr int kRounds = 9;

/// The longest that one of the script lines takes on the Explore tab, painting included: the median of some rounds.
double SlowestStep(std::string_view prepare, const std::vector<std::string>& steps) {
  const bench::Folder folder;
  Application application({.dataFolder = folder.Path(), .offline = true});
  // The fonts are in place before the script turns the network on, so the client becomes ready
  // with the full catalogue.
  application.GetCloud().GetService().SetFonts(
      nimbra::GenerateFonts(kCloudFamilies, kStylesPerFamily, nimbra::ReadFonts().at(0).file));
  application.Play(R"(expect cloud-client failed
                      network on
                      expect cloud-client ready
                      skip 3000
                      click font-family-arrow
                      click explore-tab
                      expect font-list "Family 1"
                      wait 1500)");
  application.Play(prepare);

  std::vector<double> slowest(kRounds);
  // Each maximum starts at zero, so the first step's time replaces it.
  for (double& longest : slowest) {
    for (const std::string& step : steps) {
      longest = std::max(longest, bench::Milliseconds([&] {
                           application.Play(step);
                           application.GetDesktop().Paint();
                         }));
    }
  }
  return bench::Median(slowest);
}

const bench::Figure kKey("explore_key_max_ms", [] {
  std::vector<std::string> keys;
  for (const std::string_view text : {"family 12", "bold", "marsel"}) {
    // "bold" queues four letters and then four Backspaces, which leaves the text empty for the
    // next word and the next round.
    for (const char letter : text) keys.push_back(std::string("type \"") + letter + '"');
    keys.insert(keys.end(), text.size(), "key Backspace");
  }
  return SlowestStep("", keys);
});

const bench::Figure kFilter("explore_filter_max_ms", [] {
  return SlowestStep("click filters", {"click Serif", "click weight1", "click filter-flyout-clear", "click weight1",
                                       "click width0", "click filter-flyout-clear"});
});

}  // namespace
