#include "preview_layout.h"

PreviewLayout LayOutPreview(const FeaturePreview& preview, const PreviewArea& area, const AdvanceOf& advanceOf) {
  constexpr int kMostGlyphsBeforeChange = 15;
  constexpr int kGlyphsKeptBeforeChange = 5;
  const auto& runs = preview.changedRuns;
  if (runs.empty()) return {};

  // Positions count from where the text starts, which is the right in right-to-left text.
  const int count = static_cast<int>(preview.previewGlyphs.size());
  const int firstChange = area.rightToLeft ? count - 1 - runs.back().last : runs.front().first;
  const bool isCut = firstChange > kMostGlyphsBeforeChange;

  PreviewLayout layout;
  const KvReal ellipsis = area.ellipsisWidth;
  KvReal pen = area.rightToLeft ? area.inner.right - ellipsis : 0;
  const auto take = [&](KvReal width) { return area.rightToLeft ? pen -= width : std::exchange(pen, pen + width); };
  const auto room = [&] { return area.rightToLeft ? pen - area.inner.left : area.inner.right - pen; };

  if (isCut) layout.ellipses.push_back(take(ellipsis));
  for (int position = isCut ? firstChange - kGlyphsKeptBeforeChange : 0; position < count; ++position) {
    const int index = area.rightToLeft ? count - 1 - position : position;
    const auto advance = advanceOf(preview.previewGlyphs[index]);
    if (!advance) continue;
    if (*advance + ellipsis > room() + kTolerance) {
      layout.ellipses.push_back(take(ellipsis));
      break;
    }
    const auto run = std::ranges::lower_bound(runs, index, {}, &GlyphRun::last);
    layout.glyphs.push_back({index, take(*advance), run != runs.end() && run->first <= index});
  }
  return layout;
}
