#pragma once

#include <memory>
#include <span>
#include <vector>

#include "folvane/text/selection.h"
#include "folvane/text/text_utils.h"
#include "incontext/ids.h"

/// Positions in a list of glyphs, both inclusive.
struct GlyphRun {
  std::int32_t first = 0;
  std::int32_t last = 0;

  bool operator==(const GlyphRun&) const = default;
};

/// What toggling a feature would do to the text.
struct FeaturePreview {
  std::vector<GlyphEntry> previewGlyphs;
  std::vector<GlyphRun> changedRuns;     ///< Of `previewGlyphs`, in increasing order.
  std::vector<RangeData> changedRanges;  ///< The characters of those runs.
};

/// One row of the OpenType menu.
struct OpenTypePreviewItem {
  KvString name;
  FeatureState state = FeatureState::kOff;
  ClassID featureClass{};
  UID storyUID{};
  int stylisticSet = 0;
  std::shared_ptr<const FeaturePreview> preview;  ///< Shared among the copies; null in a default item.
};

/// On the story.
class IOpenTypePreviewData : public IKvUnknown {
 public:
  static constexpr KvIID kIID = kOpenTypePreviewDataIID;

  /// The features that visibly change the selected text or frame: at most five, the most important first.
  virtual std::vector<OpenTypePreviewItem> BuildPreviewItems() = 0;
};

/// Compares position by position over the shorter list, so everything behind a ligature differs.
std::vector<GlyphRun> DiffGlyphs(std::span<const GlyphEntry> baseline, std::span<const GlyphEntry> modified);

/// Nothing when the story is no longer there.
inline Ref<ITextModel> QueryStory(UID storyUID) {
  const Ref story = QueryActiveStory();
  return story && story->GetUID() == storyUID ? story : nullptr;
}
