#pragma once

#include <utility>
#include <vector>

#include "folvane/text/text_model.h"

/// Switches the painting of the highlights on or off, by its `IBoolData`.
inline constexpr ClassID kShowFeatureHighlightsCmd{0xCAFE};

/// The text that each toggled row of the OpenType menu affects. On the story; the host paints it.
class IOpenTypeFeatureHLData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6916};

  enum class Trigger { kTextFrame, kTextSelection };

  /// The first and the last character.
  using Interval = std::pair<TextIndex, TextIndex>;

  virtual bool IsHighlightOn() const = 0;
  virtual void SetHighlightOn(bool on) = 0;

  /// What the menu was last opened on.
  virtual Trigger GetTrigger() const = 0;
  virtual void SetTrigger(Trigger trigger) = 0;

  /// Nothing for a row without ranges.
  virtual void ActivateRow(int row) = 0;
  virtual void DeactivateRow(int row) = 0;

  /// A row begins inactive. Its intervals are joined where they overlap or touch.
  virtual void AddRange(int row, TextIndex first, TextIndex last) = 0;
  virtual void ClearRows() = 0;

  /// Those of the active rows that overlap `from` to `to` inclusive, by row, and not cut.
  virtual std::vector<Interval> CollectRanges(TextIndex from, TextIndex to) const = 0;
};
