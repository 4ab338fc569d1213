/*
 * Numbers the paragraphs of a story by counting the kParagraphEnd characters in its text, and
 * makes a boss for a paragraph with a given number. The composer on that boss keeps the story and
 * the paragraph's first index, and reads the composer attribute there when it is asked.
 */
#include "folvane/text/paragraph.h"

#include <algorithm>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/text/glyph_utils.h"

namespace {

constexpr ImplementationID kParagraphComposerImpl = NamedID("ParagraphComposer");
constexpr ClassID kParagraphBoss = NamedID("ParagraphBoss");

const BossTable kBosses{{.id = kParagraphBoss, .with = {{IParagraphComposer::kIID, kParagraphComposerImpl}}}};

class ParagraphComposer final : public CKvUnknown<IParagraphComposer> {
 public:
  using CKvUnknown::CKvUnknown;

  void Place(const ITextModel& story, TextIndex start) {
    story_ = Query<ITextModel>(story);
    start_ = start;
  }

  bool IsWorldReady() const override {
    // Until Place has run there is no story to read from, and the answer is false.
    if (!story_) return false;
    const std::int32_t composer = story_->GetRunAt(start_)[attr::kComposer];
    return composer == composer::kWorldReadyParagraph || composer == composer::kWorldReadySingleLine;
  }

 private:
  Ref<ITextModel> story_;
  TextIndex start_ = 0;
};
HOST_IMPLEMENTATION(ParagraphComposer);

}  // namespace

std::int32_t ParagraphIndexAt(const ITextModel& story, TextIndex index) {
  const std::u32string_view text = story.GetText();
  // A paragraph end still belongs to the paragraph it closes. In "ab¶cd¶", with a length of 6,
  // index 2 gives 0 and index 3 gives 1; index 6 is clamped to 5 and gives 1 too.
  const auto end = text.begin() + std::clamp<TextIndex>(index, 0, story.TotalLength() - 1);
  return static_cast<std::int32_t>(std::count(text.begin(), end, kParagraphEnd));
}

Ref<IKvUnknown> QueryParagraph(const ITextModel& story, std::int32_t index) {
  if (index < 0) return nullptr;
  const std::u32string_view text = story.GetText();
  TextIndex start = 0;
  for (std::int32_t passed = 0; passed < index; ++passed) {
    const std::size_t end = text.find(kParagraphEnd, start);
    // The end that closes the text begins no further paragraph, so "ab¶cd¶" answers null for index
    // 2.
    if (end == std::u32string_view::npos || end + 1 >= text.size()) return nullptr;
    start = static_cast<TextIndex>(end + 1);
  }
  const Ref boss = CreateBoss(kParagraphBoss);
  // The implementation of this boss is the one above, and only this function places it.
  static_cast<ParagraphComposer&>(*Query<IParagraphComposer>(boss)).Place(story, start);
  return boss;
}
