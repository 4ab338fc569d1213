/*
 * Works out the text and formatting of a story after an edit. A RunList stores only where each run
 * ends, and its edits empty the list and build it again through Append, which merges equal
 * neighbours. StoryState::Replace changes the text and both lists together so that their lengths
 * agree, while Apply touches the lists alone.
 */
#include "folvane/text/story_state.h"

#include <algorithm>
#include <limits>

namespace {

using Attributes = std::shared_ptr<const AttributeBossList>;

/// A glyph number means nothing in another font.
bool ChangesFont(const AttributeEdit& edit) {
  return edit.apply.QueryByClassID(attr::kFontFamily) || edit.apply.QueryByClassID(attr::kFontStyle);
}

Attributes Edited(const AttributeBossList& attributes, const AttributeEdit& edit) {
  // Lists are shared between runs and states, so the edit works on a copy.
  auto edited = std::make_shared<AttributeBossList>(attributes);
  // Clearing comes before applying, so a glyph override that arrives together with a new font
  // survives.
  if (ChangesFont(edit)) edited->ClearOverride(attr::kGlyphOverride);
  for (const ClassID id : edit.clear) edited->ClearOverride(id);
  edited->ApplyAttributes(edit.apply);
  return edited;
}

/// What new text inherits: not what belongs to one character or one pair.
Attributes Inherited(const AttributeBossList& attributes) {
  return Edited(attributes, {.clear = {attr::kGlyphOverride, attr::kKerning}});
}

}  // namespace

RunList::RunList(TextIndex length) : runs_{{length, std::make_shared<AttributeBossList>()}} {}

std::vector<RunList::Run>::const_iterator RunList::RunAt(TextIndex index) const {
  // The first run that ends after the index holds it: with ends 3 and 7, index 3 lies in the
  // second run. The index must be below the last end.
  return std::ranges::upper_bound(runs_, index, {}, &Run::end);
}

void RunList::Append(TextIndex end, Attributes attributes) {
  // Pieces that reach no further than the list already does are dropped. Apply and Replace rely on
  // this to pass empty or covered pieces without a test.
  if (end <= (runs_.empty() ? 0 : runs_.back().end)) return;
  if (!runs_.empty() && *runs_.back().attributes == *attributes) {
    runs_.back().end = end;
  } else {
    runs_.push_back({end, std::move(attributes)});
  }
}

void RunList::Apply(std::span<const AttributeEdit> edits) {
  auto edit = edits.begin();
  for (const Run& run : std::exchange(runs_, {})) {
    for (; edit != edits.end() && edit->range.start < run.end; ++edit) {
      // An edit of 3..5 in a run that ends at 10 gives pieces that end at 3, 5 and, after the
      // loop, 10.
      Append(edit->range.start, run.attributes);
      Append(std::min(edit->range.end, run.end), Edited(*run.attributes, *edit));
      // The edit reaches into the next run and stays current for it. There its start is already
      // covered, and Append drops that piece.
      if (edit->range.end > run.end) break;
    }
    Append(run.end, run.attributes);
  }
}

void RunList::Replace(RangeData range, TextIndex length, Attributes attributes) {
  const std::vector<Run> old = std::exchange(runs_, {});
  for (const Run& run : old) Append(std::min(run.end, range.start), run.attributes);
  Append(range.start + length, std::move(attributes));
  // Putting 4 characters in the place of 3..5 moves an end at 10 to 12. A run that ended at 4
  // would now end at 6, short of the 7 already reached, and falls away.
  for (const Run& run : old) Append(run.end - range.Length() + length, run.attributes);
}

RangeData ParagraphsOf(std::u32string_view text, RangeData range) {
  const auto last = static_cast<TextIndex>(text.size()) - 1;
  const TextIndex start = std::clamp(range.start, 0, last);
  const std::size_t before = text.substr(0, start).rfind(kParagraphEnd);
  // Looking from the last character of the range keeps 0..3 of "ab¶cd¶" within the first
  // paragraph. The text must close with a paragraph end for this search to succeed.
  const std::size_t after = text.find(kParagraphEnd, std::clamp(range.end - 1, start, last));
  return {before == std::u32string_view::npos ? 0 : static_cast<TextIndex>(before) + 1,
          static_cast<TextIndex>(after) + 1};
}

TextIndex CharacterOfCaret(std::u32string_view text, TextIndex caret) {
  const bool startsText = caret == 0 || (text[caret - 1] == kParagraphEnd && text[caret] != kParagraphEnd);
  return startsText ? caret : caret - 1;
}

void StoryState::Replace(RangeData range, std::u32string_view replacement) {
  // The closing paragraph end lies outside this range, so no edit can remove it.
  range = range.ClampedTo({0, static_cast<TextIndex>(text.size()) - 1});
  const TextIndex model = range.IsEmpty() ? CharacterOfCaret(text, range.start) : range.start;
  const auto length = static_cast<TextIndex>(replacement.size());
  // Held here because the runs are rebuilt below, and read while the indices still fit the old
  // text.
  const Attributes paragraph = paragraphs.RunAt(range.start)->attributes;

  text.replace(range.start, range.Length(), replacement);
  characters.Replace(range, length, Inherited(*characters.RunAt(model)->attributes));

  // Paragraphs that were joined take the attributes of the first.
  const TextIndex end = ParagraphsOf(text, {range.start + length, range.start + length}).end;
  // The end is measured in the new text and converted back for the old. Deleting 2..3 of "ab¶cd¶"
  // gives end 5, so the old 2..6 becomes 3 characters with the first paragraph's attributes.
  paragraphs.Replace({range.start, end - length + range.Length()}, end - range.start, paragraph);
}

void StoryState::Apply(std::vector<AttributeEdit> edits) {
  for (AttributeEdit& edit : edits) {
    edit.range = edit.strand == Strand::kParagraph ? ParagraphsOf(text, edit.range)
                                                   : edit.range.ClampedTo({0, static_cast<TextIndex>(text.size())});
  }
  // Edits that follow one another along one strand are applied in one pass.
  for (auto first = edits.begin(); first != edits.end();) {
    auto last = std::adjacent_find(first, edits.end(), [](const auto& a, const auto& b) {
      return a.strand != b.strand || b.range.start < a.range.end;
    });
    // The search answers the first edit of a pair that cannot share a pass, and that edit still
    // belongs to this group. For 0..2, 2..5 and 1..3, the first two go together and the third
    // follows in a pass of its own.
    if (last != edits.end()) ++last;
    (first->strand == Strand::kParagraph ? paragraphs : characters).Apply({first, last});
    first = last;
  }
}
