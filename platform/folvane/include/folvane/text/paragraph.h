#pragma once

#include "folvane/text/text_model.h"

/// How one paragraph is composed. On the object that `QueryParagraph` answers.
class IParagraphComposer : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x210};

  /// Whether a world-ready composer sets the paragraph, as right-to-left and complex scripts need.
  virtual bool IsWorldReady() const = 0;
};

/// The number of the paragraph that holds a position, from 0. A position past the end counts as in the last one.
std::int32_t ParagraphIndexAt(const ITextModel& story, TextIndex index);

/// A paragraph of the story as an object of its own, which answers for it as the story is when asked. Null for a
/// number that no paragraph has.
Ref<IKvUnknown> QueryParagraph(const ITextModel& story, std::int32_t index);
