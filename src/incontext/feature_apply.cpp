/*
 * Switches an OpenType feature on the text when the checkbox in a menu row changes, and marks the
 * text that the change affects. The observer on a row reads the feature from its tree node,
 * updates the highlight, builds one edit per attribute run and processes them as a command. The
 * highlight ranges and the mode flag are kept with the story, so the rows share them; attaching
 * turns the mode on and detaching turns it off.
 */
#include <map>

#include "analytics.h"
#include "folvane/incontext/highlight_data.h"
#include "folvane/object/observer.h"
#include "menu_model.h"
#include "opentype_features.h"
#include "plugin/factory.h"

namespace {

using Kind = OpenTypeFeatureCandidate::Kind;

class OpenTypeFeatureHLData final : public CKvUnknown<IOpenTypeFeatureHLData> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsHighlightOn() const override { return highlightOn_; }
  void SetHighlightOn(bool on) override { highlightOn_ = on; }
  Trigger GetTrigger() const override { return trigger_; }
  void SetTrigger(Trigger trigger) override { trigger_ = trigger; }
  void ActivateRow(int row) override { SetActive(row, true); }
  void DeactivateRow(int row) override { SetActive(row, false); }
  void ClearRows() override { entries_.clear(); }

  void AddRange(int row, TextIndex first, TextIndex last) override {
    auto& ranges = entries_[row].firstByLast;
    // Takes in ranges that overlap or touch the new one, so those of a row stay sorted with gaps
    // between them. With 3 to 5 stored, adding 6 to 8 looks from key 5, finds 3 <= 9 and leaves 3
    // to 8.
    for (auto next = ranges.lower_bound(first - 1); next != ranges.end() && next->second <= last + 1;) {
      first = std::min(first, next->second);
      last = std::max(last, next->first);
      next = ranges.erase(next);
    }
    ranges[last] = first;
  }

  std::vector<Interval> CollectRanges(TextIndex from, TextIndex to) const override {
    std::vector<Interval> found;
    for (const auto& [row, entry] : entries_) {
      if (!entry.active) continue;
      // Starts at the first range that ends at or after the lower limit and stops at the first
      // that begins beyond the upper one. Ranges come back whole, not cut to the limits.
      for (auto next = entry.firstByLast.lower_bound(from); next != entry.firstByLast.end() && next->second <= to;
           ++next)
        found.emplace_back(next->second, next->first);
    }
    return found;
  }

 private:
  struct Entry {
    bool active = false;
    std::map<TextIndex, TextIndex> firstByLast;
  };

  void SetActive(int row, bool active) {
    // A row without ranges has no entry and is ignored, so AddRange has to come before activation.
    if (const auto found = entries_.find(row); found != entries_.end()) found->second.active = active;
  }

  bool highlightOn_ = false;
  Trigger trigger_ = Trigger::kTextFrame;
  std::map<int, Entry> entries_;
};
IMPLEMENTATION(OpenTypeFeatureHLData);

/// Fractions and ordinals change only their numbers; every other feature changes all of the selection.
std::vector<AttributeEdit> EditsFor(const OpenTypeFeatureCandidate& feature, const OpenTypePreviewItem& item,
                                    const ITextModel& story, bool on) {
  const std::vector selected{QuerySelection<ITextSelection>()->GetRange()};
  std::vector<AttributeEdit> edits;
  for (const RangeData range : feature.kind == Kind::kNumberFlag ? item.preview->changedRanges : selected) {
    // Each run is switched from its own value, so a range over two runs gives two edits.
    for (const AttributeRun& run : story.GetRuns(range))
      edits.push_back({run.range, {feature.Switched(*run.Find(item.featureClass), item.stylisticSet, on)}});
  }
  return edits;
}

/// On each row of the menu.
class OpentypeContextMenuCheckboxObserver final : public CObserver {
 public:
  using CObserver::CObserver;

  void AutoAttach() override {
    Observe(FindWidget(this, kOpenTypeCheckboxWidgetID), ITriStateControlData::kIID);
    const NodeID node = GetData<ITreeNodeIDData>(this);
    // Must be set before the mode is switched, which finds the story by it.
    if (const auto* row = node.As<OpenTypeContextNodeID>()) storyUID_ = row->item.storyUID;
    SetHighlightMode(true);
  }

  void AutoDetach() override {
    CObserver::AutoDetach();
    SetHighlightMode(false);
  }

  void Update(const Notification& notification) override {
    if (notification.change == kTrueStateMsg || notification.change == kFalseStateMsg)
      HandleCheckboxChange(notification.change == kTrueStateMsg);
  }

 private:
  void SetHighlightMode(bool on) const {
    const Ref highlights = Query<IOpenTypeFeatureHLData>(QueryStory(storyUID_));
    // The first row to attach does the work for its story; without this test a later row would
    // clear ranges already added.
    if (!highlights || highlights->IsHighlightOn() == on) return;
    highlights->SetHighlightOn(on);
    highlights->ClearRows();
    CmdUtils::Process<IBoolData>(kShowFeatureHighlightsCmd, [&](IBoolData& data) { data.Set(on); });
  }

  void HandleCheckboxChange(bool on) {
    // Flips with each change and does not follow the checkbox: unticking a row that opened ticked
    // turns its highlight on, and ticking it again turns it off.
    highlightOn_ = !highlightOn_;
    const NodeID node = GetData<ITreeNodeIDData>(this);
    const auto* row = node.As<OpenTypeContextNodeID>();
    const auto* feature = row ? FindFeatureCandidate(row->item.featureClass) : nullptr;
    const Ref story = QueryStory(storyUID_);
    if (!feature || !story) return;
    const OpenTypePreviewItem& item = row->item;
    UpdateRowHighlight(*story, *row);

    // The flags that are changed in one popup are one undo step.
    const bool isFirstChange = NoteChange();
    const bool isFlag = feature->kind == Kind::kFlag || feature->kind == Kind::kNumberFlag;
    const Ref command = story->ApplyCmd(EditsFor(*feature, item, *story, on));
    // Kinds other than the two flags, such as stylistic sets, keep their own step even when they
    // come later.
    if (isFlag && !isFirstChange) command->SetUndoability(ICommand::Undoability::kNoOwnStep);
    CmdUtils::ProcessCommand(command);

    // Stylistic set 3 is logged as ss3, with no leading zero.
    LogOnContextUI(on ? "OTPropertyApplied" : "OTPropertyRemoved",
                   feature->kind == Kind::kStylisticSet ? "ss" + std::to_string(item.stylisticSet) : item.name.Utf8());
  }

  /// True for the first change since the popup opened.
  bool NoteChange() const {
    const Ref changed = QueryParentFor<IBoolData>(this, kFeatureChangedIID);
    // Without a shared flag every change counts as a first one and keeps its own undo step.
    if (!changed) return true;
    const bool isFirst = !changed->Get();
    changed->Set(true);
    return isFirst;
  }

  void UpdateRowHighlight(const ITextModel& story, const OpenTypeContextNodeID& row) {
    const Ref highlights = Query<IOpenTypeFeatureHLData>(story);
    if (!highlights) return;
    // Adds the ranges once per row, before activation. The end is exclusive here and inclusive in
    // AddRange, so 4 to 7 is stored as 4 to 6.
    if (!std::exchange(rangesAdded_, true)) {
      for (const RangeData range : row.item.preview->changedRanges)
        highlights->AddRange(row.index, range.start, range.end - 1);
    }
    highlightOn_ ? highlights->ActivateRow(row.index) : highlights->DeactivateRow(row.index);
  }

  UID storyUID_{};
  bool highlightOn_ = false;
  bool rangesAdded_ = false;
};
IMPLEMENTATION(OpentypeContextMenuCheckboxObserver);

}  // namespace
