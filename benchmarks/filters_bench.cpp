/*
 * Times two operations of the font menu with the plug-in loaded: applying the slowest single
 * filter, and refilling the list after a font was used. Each figure builds its own FontMenu, which
 * starts the host session and creates the boss that the figure queries for its interfaces.
 */
#include <algorithm>
#include <filesystem>

#include "figure.h"
#include "filters/filters.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/ids.h"

namespace {

constexpr int kRuns = 51;

/// The host with the plug-in and one font menu. Its data stays in the build folder, so fonts are measured only once.
class FontMenu {
 public:
  FontMenu() {
    session_.LoadPlugIn(HostSession::OpenPlugIn(build_ / "libcharpanel.so"), kCharPanelPluginID);
    session_.Start();
    boss = CreateBoss(kFontMenuBoss);
  }

 private:
  // Declared before session_, whose initializer reads it.
  std::filesystem::path build_ = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
  HostSession session_{build_ / "benchmarks/filters-data"};

 public:
  // Declared after session_, so that it is released while the session still lives.
  Ref<IKvUnknown> boss;
};

const bench::Figure kApply("filter_apply_max_ms", [] {
  const FontMenu menu;
  // The classifier's work has to end first, or it would run alongside the timed filters.
  while (!QuerySession<IFontClassifier>()->IsReady()) {
    event_loop::Sleep(std::chrono::seconds(1));
    event_loop::RunDueWork();
  }
  const FamilyPtr family = QuerySession<IFontMgr>()->GetFamilies().front();
  SetFavoriteFont(*family, true);
  QuerySession<ISimilarToFontData>()->SetFontName(family->GetName());

  const Ref filters = Query<IFontFilterManager>(menu.boss);
  double slowest = 0;
  // Goes through the filters by number, so it times just those whose numbers lie between these
  // two, ends included.
  for (auto number = ToNumber(FilterID::kFavorites); number <= ToNumber(FilterID::kRecentlyAdded); ++number) {
    filters->AddFilter(FilterID{number}, /*exclusive=*/true);
    // The median is taken for each filter and the maximum over the filters, so one stray run does
    // not set the figure.
    slowest = std::max(slowest, bench::MedianMilliseconds(kRuns, [&] { filters->ApplyFilters(); }));
  }
  return slowest;
});

/// What every opening of the popup costs after a font was used.
const bench::Figure kFill("font_list_fill_ms", [] {
  const FontMenu menu;
  const auto families = QuerySession<IFontMgr>()->GetFamilies();
  std::size_t run = 0;
  return bench::MedianMilliseconds(kRuns, [&] {
    // Each run takes the next family and starts over after the last, so with 20 families run 20
    // uses the first again.
    AddRecentFont(*families[run++ % families.size()]->GetDefaultFace());
    Query<IFontSource>(menu.boss)->Refresh();
  });
});

}  // namespace
