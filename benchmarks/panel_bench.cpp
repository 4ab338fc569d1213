/*
 * Times selecting a whole story made of many short runs of differing formatting, for two story
 * sizes. The story is built and painted once for each figure; after that only the selecting is
 * repeated and timed.
 */
#include "app/application.h"
#include "figure.h"
#include "folvane/text/selection.h"

namespace {

/// From selecting a story of that many runs until every control shows its value.
double PanelUpdate(TextIndex runs) {
  // Has to match the length of "word ", since the ranges of the edits are computed from it.
  constexpr TextIndex kRunLength = 5;
  constexpr int kSizes = 40;
  constexpr int kRepeats = 15;

  const bench::Folder folder;
  const Application application({.dataFolder = folder.Path(), .offline = true});
  const Ref selection = QuerySelection<ITextSelection>();
  const Ref story = selection->QueryStory();

  std::u32string text;
  std::vector<AttributeEdit> edits;
  for (TextIndex i = 0; i < runs; ++i) {
    text += U"word ";
    // Run 3 covers 15 to 20 and gets 11 points, tracking 0.03 and an underline. Neighbours always
    // differ in size, so no two of them have equal formatting.
    edits.push_back(
        {{i * kRunLength, (i + 1) * kRunLength},
         {{attr::kPointSize, 8.0 + i % kSizes}, {attr::kTracking, i % 7 / 100.0}, {attr::kUnderline, i % 3 == 0}}});
  }
  CmdUtils::ProcessCommand(story->ReplaceCmd(story->WholeRange(), text));
  CmdUtils::ProcessCommand(story->ApplyCmd(std::move(edits)));
  application.GetDesktop().Paint();

  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i) {
    // Emptied outside the timing, so that each timed call changes the selection.
    selection->SelectText({});
    times.push_back(bench::Milliseconds([&] { selection->SelectText(story->WholeRange()); }));
  }
  return bench::Median(times);
}

const bench::Figure kThousand("panel_update_1k_runs_ms", [] { return PanelUpdate(1000); });
const bench::Figure kTenThousand("panel_update_10k_runs_ms", [] { return PanelUpdate(10000); });

}  // namespace
