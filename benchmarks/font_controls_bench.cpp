#include "app/application.h"
#include "figure.h"

namespace {

/// From the first click on the control strip's family arrow until its list is painted.
double FamilyDropDownOpen() {
  constexpr int kStarts = 5;
  std::vector<double> times;
  for (int i = 0; i < kStarts; ++i) {
    const bench::Folder folder;
    Application application({.dataFolder = folder.Path(), .offline = true});
    application.Play("select all");
    application.GetDesktop().Paint();
    times.push_back(bench::Milliseconds([&] {
      application.Play("click strip-font-family-arrow");
      application.GetDesktop().Paint();
    }));
    application.Play("expect state strip-font-family-list enabled");
  }
  return bench::Median(times);
}

const bench::Figure kOpen("family_dropdown_open_ms", FamilyDropDownOpen);

}  // namespace
