/*
 * Breaks a story into paragraphs and lines and answers where characters, carets and highlights
 * lie. The constructor takes over unchanged paragraphs from the previous composition, shapes and
 * measures the others, and then places all lines down the page. Paragraphs store indices relative
 * to their own start and are shared between compositions; only the lines in Composition hold story
 * indices and vertical positions. The queries at the end work on those lines and add or subtract
 * the paragraph's offset to reach its characters.
 */
#include "folvane/text/composition.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

constexpr KvReal kScriptSize = 0.583;
constexpr KvReal kScriptShift = 0.333;
constexpr KvReal kSmallCapSize = 0.7;

// The box that selects a line, for a size of 1.
constexpr KvReal kAscent = 0.92;
constexpr KvReal kDescent = 0.28;

// Blanks may hang past the width at the end of a line and do not begin a new one by a break.
bool IsBlank(char32_t character) { return character == kParagraphEnd || u_isWhitespace(character); }

// Ideographs may start a line without a blank before them.
bool BreaksFreely(char32_t character) { return u_getIntPropertyValue(character, UCHAR_LINE_BREAK) == U_LB_IDEOGRAPHIC; }

/// In em, what a run adds after each of its characters.
KvReal SpacingAfter(const AttributeRun& run) {
  const KvReal kerning = run[attr::kKerning];
  // kKernByMethod is a marker, not an amount, so it must not enter the sum. A negative kAkiAfter
  // counts as none.
  return run[attr::kTracking] + (IsNear(kerning, kKernByMethod) ? 0 : kerning) + std::max(run[attr::kAkiAfter], 0.0);
}

}  // namespace

Composition::Composition(const ITextModel& story, KvReal width, const Composition* previous)
    : width_(width), length_(story.TotalLength()) {
  const std::u32string_view text = story.GetText();
  std::span<const std::shared_ptr<const Paragraph>> before;
  // Line breaks depend on the width, so paragraphs set to another width cannot be taken over.
  if (previous && previous->width_ == width) before = previous->paragraphs_;
  KeptLists lists;
  const auto shows = [&](const Paragraph& paragraph, TextIndex start) {
    const TextIndex end = start + paragraph.Length();
    // Equal text is not enough: after an "x" is typed before "ab", the old "ab" paragraph still
    // matches one character further on, but no longer starts a paragraph there.
    const bool startsParagraph = start == 0 || text[start - 1] == kParagraphEnd;
    return startsParagraph && end <= length_ && paragraph.Shows(text, story.GetShownRuns({start, end}), start, lists);
  };

  // What is unchanged at either end is taken over; everything between is composed again.
  std::size_t head = 0;
  TextIndex changed = 0;
  for (; head < before.size() && shows(*before[head], changed); ++head) changed += before[head]->Length();
  std::size_t tail = before.size();
  TextIndex unchanged = length_;
  for (; tail > head; --tail) {
    const TextIndex start = unchanged - before[tail - 1]->Length();
    // The tail must not reach into what the head has taken. When two equal paragraphs are cut down
    // to one, the head takes it, and without this test the tail would take it again.
    if (start < changed || !shows(*before[tail - 1], start)) break;
    unchanged = start;
  }

  paragraphs_.assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(head));
  for (TextIndex start = changed; start < unchanged; start = start + paragraphs_.back()->Length()) {
    // The search relies on the story ending with kParagraphEnd. The mark belongs to its paragraph,
    // hence the + 1.
    const auto end = static_cast<TextIndex>(text.find(kParagraphEnd, start)) + 1;
    paragraphs_.push_back(std::make_shared<const Paragraph>(text.substr(start, end - start),
                                                            story.GetShownRuns({start, end}), start, width, lists));
    ++composed_;
  }
  paragraphs_.insert(paragraphs_.end(), before.begin() + static_cast<std::ptrdiff_t>(tail), before.end());
  PlaceLines();
}

void Composition::PlaceLines() {
  TextIndex offset = 0;
  for (const auto& paragraph : paragraphs_) {
    for (const Paragraph::Line& line : paragraph->lines) {
      // The first baseline lies the ascent below the top; each later one lies its own line's
      // leading below the last. Two lines of size 10 with a leading of 12 get baselines 9.2 and
      // 21.2 and boxes from 0 to 12 and 12 to 24.
      const KvReal baseline = lines_.empty() ? line.size * kAscent : lines_.back().baseline + line.leading;
      lines_.push_back({{line.range.start + offset, line.range.end + offset},
                        baseline - line.size * kAscent,
                        baseline,
                        baseline + line.size * kDescent,
                        // Shifted, turned and marked glyphs reach beyond their line.
                        2 * line.size * (kAscent + kDescent) + line.largestShift,
                        paragraph.get(),
                        offset});
    }
    offset += paragraph->Length();
  }

  // The box of a line, which a highlight fills, ends where the next one begins, and not above its own baseline.
  for (std::size_t i = 0; i + 1 < lines_.size(); ++i) {
    Line& line = lines_[i];
    Line& next = lines_[i + 1];
    // At size 10 and leading 10 the first box would end at 12 but the second begins at 10, so the
    // first is cut to 10. At leading 5 the cut stops at the baseline, 9.2, and the second box
    // begins there instead.
    line.bottom = std::max(line.baseline, std::min(line.bottom, next.top));
    next.top = std::max(next.top, line.bottom);
  }
}

// Runs that share a list share its copy too. The address serves as the key, which holds only while
// the story's lists stay in place, so a KeptLists lives no longer than the constructor that uses
// it.
Composition::KeptLists::List Composition::KeptLists::Keep(const AttributeBossList* theirs) {
  if (!theirs) return nullptr;
  auto [copy, added] = copies_.try_emplace(theirs);
  if (added) copy->second = std::make_shared<const AttributeBossList>(*theirs);
  return copy->second;
}

bool Composition::KeptLists::Same(const List& mine, const AttributeBossList* theirs) {
  if (!mine || !theirs) return mine.get() == theirs;
  if (const auto copy = copies_.find(theirs); copy != copies_.end() && copy->second == mine) return true;
  // Comparing contents is the slow step, so the answer is remembered for each pair.
  auto [known, added] = compared_.try_emplace({mine.get(), theirs});
  if (added) known->second = *mine == *theirs;
  // A matching list is noted as the copy, so that newly composed paragraphs share it rather than
  // making another.
  if (known->second) copies_.try_emplace(theirs, mine);
  return known->second;
}

Composition::Paragraph::Paragraph(std::u32string_view story, std::span<const AttributeRun> storyRuns, TextIndex start,
                                  KvReal width, KeptLists& lists)
    : text(story), characters(story.size()) {
  runs.reserve(storyRuns.size());
  kept.reserve(storyRuns.size());
  for (const AttributeRun& run : storyRuns) {
    // The paragraph owns copies of the lists because the story may change or drop its own; the
    // runs below hold plain pointers into these copies.
    const auto& own = kept.emplace_back(std::array{lists.Keep(run.character), lists.Keep(run.paragraph),
                                                   lists.Keep(run.defaults), lists.Keep(run.overrides)});
    runs.push_back(
        {{run.range.start - start, run.range.end - start}, own[0].get(), own[1].get(), own[2].get(), own[3].get()});
  }
  items = Shape(text, runs);
  for (const AttributeRun& run : runs) {
    // Characters point into `runs`, and glyphs into `items`, so neither vector may change from
    // here on. Measure needs these pointers, so this loop comes first.
    for (TextIndex i = run.range.start; i < run.range.end; ++i) characters[i].run = &run;
  }
  for (const ShapedItem& item : items) Measure(item);
  // Glyphs of right-to-left items come in descending order of index; this puts them in text order.
  // The sort is stable so that several glyphs of one character keep their sequence.
  std::ranges::stable_sort(glyphs, {}, &Glyph::index);
  // FindLineEnd returns an index beyond `first`, so each line takes at least one character and the
  // loop ends.
  for (TextIndex first = 0; first < Length(); first = lines.back().range.end)
    AddLine({first, FindLineEnd(first, width)});
}

// Tells whether composing at `start` would give this paragraph again. The runs must match in
// number, in range after the shift, and in the contents of all four lists; the cheap tests come
// first.
bool Composition::Paragraph::Shows(std::u32string_view story, std::span<const AttributeRun> storyRuns, TextIndex start,
                                   KeptLists& lists) const {
  if (story.substr(start, text.size()) != text || storyRuns.size() != runs.size()) return false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const AttributeRun& theirs = storyRuns[i];
    const auto& mine = kept[i];
    if (runs[i].range.start + start != theirs.range.start || runs[i].range.end + start != theirs.range.end ||
        !lists.Same(mine[0], theirs.character) || !lists.Same(mine[1], theirs.paragraph) ||
        !lists.Same(mine[2], theirs.defaults) || !lists.Same(mine[3], theirs.overrides))
      return false;
  }
  return true;
}

void Composition::Paragraph::Measure(const ShapedItem& item) {
  for (const ShapedGlyph& glyph : item.glyphs) {
    Character& character = characters[glyph.index];
    const AttributeRun& run = *character.run;
    const std::int32_t place = run[attr::kPosition];
    const KvReal raised = place == position::kSuperscript ? kScriptShift
                          : place == position::kSubscript ? -kScriptShift
                                                          : 0;
    const KvReal em = run[attr::kPointSize] * (raised != 0 ? kScriptSize : 1);
    const KvReal size = em * (glyph.reducedCapital ? kSmallCapSize : 1);
    const KvReal stretch = run[attr::kHorizontalScale];

    // The space before is added once, with the first glyph of a cluster. Until the loop below, the
    // cluster's whole width gathers on the character that its glyphs name.
    if (!std::exchange(character.startsCluster, true)) character.width += std::max(run[attr::kAkiBefore], 0.0) * em;
    const KvPoint origin{
        character.width + glyph.offset.x * size * stretch,
        glyph.offset.y * size * run[attr::kVerticalScale] - run[attr::kBaselineShift] - raised * run[attr::kPointSize]};
    glyphs.push_back({{glyph.id, origin}, glyph.index, size, glyph.advance * size * stretch, &item});
    character.width += glyphs.back().advance;
  }

  for (TextIndex start = item.range.start; start < item.range.end;) {
    TextIndex end = start + 1;
    while (end < item.range.end && !characters[end].startsCluster) ++end;
    const AttributeRun& last = *characters[end - 1].run;
    const KvReal width =
        characters[start].width + SpacingAfter(last) * last[attr::kPointSize] * last[attr::kHorizontalScale];
    for (TextIndex i = start; i < end; ++i) {
      // A cluster's width is shared out evenly, so that a caret can stand inside a ligature: "fi"
      // drawn as one glyph 10 wide gives 5 to each letter.
      characters[i].width = width / (end - start);
      characters[i].item = &item;
    }
    start = end;
  }
}

// `index` must be above 0, as the character before it is read. kNoBreak forbids a break only when
// both neighbours carry it, so a break at the edge of such a stretch remains possible.
bool Composition::Paragraph::CanBreakBefore(TextIndex index) const {
  const char32_t before = text[index - 1];
  if (!characters[index].startsCluster || IsBlank(text[index])) return false;
  if ((*characters[index - 1].run)[attr::kNoBreak] && (*characters[index].run)[attr::kNoBreak]) return false;
  return IsBlank(before) || before == U'-' || BreaksFreely(text[index]);
}

// Returns the index after the line's last character. At width 25 with characters 10 wide, "ab cd"
// breaks at 3: the blank hangs over, and c overflows after a break was found before it. "abcd" has
// no such break and is cut at 2, between clusters. The first character is accepted however wide it
// is.
TextIndex Composition::Paragraph::FindLineEnd(TextIndex start, KvReal width) const {
  TextIndex lastBreak = start;
  KvReal x = 0;
  for (TextIndex i = start;; ++i) {
    if (text[i] == kParagraphEnd) return i + 1;
    if (i > start && CanBreakBefore(i)) lastBreak = i;
    x += characters[i].width;
    if (x <= width || i == start || IsBlank(text[i])) continue;
    if (lastBreak > start) return lastBreak;
    if (characters[i].startsCluster) return i;
  }
}

void Composition::Paragraph::AddLine(RangeData range) {
  KvReal x = 0, size = 0, leading = 0, shift = 0;
  const AttributeRun* measured = nullptr;
  for (TextIndex i = range.start; i < range.end; ++i) {
    characters[i].x = std::exchange(x, x + characters[i].width);
    // The paragraph mark does not affect the line's height unless it stands alone, so a large mark
    // after small text changes nothing, while an empty paragraph still gets a size.
    const bool endsText = text[i] == kParagraphEnd && i > range.start;
    // Values are read once per stretch of a run, not for each character.
    if (endsText || std::exchange(measured, characters[i].run) == characters[i].run) continue;
    const AttributeRun& run = *measured;
    size = std::max(size, run[attr::kPointSize] * run[attr::kVerticalScale]);
    shift = std::max(shift, std::abs(run[attr::kBaselineShift]));
    const KvReal automatic = run[attr::kPointSize] * run[attr::kAutoLeadingFactor];
    leading = std::max(leading, IsNear(run[attr::kLeading], kAutoLeading) ? automatic : run[attr::kLeading]);
  }

  // Right-to-left stretches are mirrored in place.
  for (TextIndex start = range.start, end = 0; start < range.end; start = end) {
    const ShapedItem* item = characters[start].item;
    end = item ? std::min(item->range.end, range.end) : start + 1;
    if (!item || item->glyphs.empty() || item->glyphs.front().index <= item->glyphs.back().index) continue;
    // For widths 10 and 20 at x 0 and 10, the edges add up to 30, so the first character moves to
    // 20 and the second to 0. The sum must be taken before the loop changes the positions.
    const KvReal edges = characters[start].x + characters[end - 1].x + characters[end - 1].width;
    for (TextIndex i = start; i < end; ++i) characters[i].x = edges - characters[i].x - characters[i].width;
  }
  lines.push_back({range, size, leading, shift});
}

const Composition::Line& Composition::LineAt(TextIndex index) const {
  // The end of a range is exclusive, so with lines {0, 5} and {5, 9} index 5 belongs to the
  // second. An index past the end gives the last line.
  const auto line = std::ranges::upper_bound(lines_, index, {}, [](const Line& each) { return each.range.end; });
  return line == lines_.end() ? lines_.back() : *line;
}

std::vector<KvRect> Composition::RectsOf(RangeData range) const {
  std::vector<KvRect> rects;
  for (const Line* line = &LineAt(range.start); line != lines_.data() + lines_.size() && line->range.start < range.end;
       ++line) {
    const RangeData part = range.ClampedTo(line->range);
    if (part.IsEmpty()) continue;
    const KvReal left = CharacterAt(*line, part.start).x;
    KvRect rect{left, line->top, left, line->bottom};
    for (const Character& character :
         std::span(line->paragraph->characters).subspan(part.start - line->offset, part.Length())) {
      // In right-to-left text x falls as the index rises, so both edges have to be searched for.
      rect.left = std::min(rect.left, character.x);
      rect.right = std::max(rect.right, character.x + character.width);
    }
    rects.push_back(rect);
  }
  return rects;
}

KvRect Composition::CaretAt(TextIndex index) const {
  // The last place for a caret is before the final paragraph mark.
  index = std::clamp<TextIndex>(index, 0, length_ - 1);
  const Line& line = LineAt(index);
  const KvReal x = CharacterAt(line, index).x;
  return {x, line.top, x, line.bottom};
}

TextIndex Composition::IndexAt(KvPoint point) const {
  const auto below = std::ranges::find_if(lines_, [&](const Line& line) { return point.y < line.bottom; });
  const Line& line = below == lines_.end() ? lines_.back() : *below;
  const RangeData range = LineOf(line.range.start);
  // LineOf leaves out the line's last character; the + 1 brings it back as a candidate. The
  // nearest left edge wins: with edges at 0, 10 and 20, x = 14 gives the second character and 16
  // the third.
  const auto candidates = std::span(line.paragraph->characters).subspan(range.start - line.offset, range.Length() + 1);
  return range.start +
         (std::ranges::min_element(candidates, {}, [&](const Character& c) { return std::abs(c.x - point.x); }) -
          candidates.begin());
}

RangeData Composition::LineOf(TextIndex index) const {
  // The position after the last character already belongs to the next line, so the last caret
  // position here is one less: {5, 9} gives {5, 8}.
  return {LineAt(index).range.start, LineAt(index).range.end - 1};
}

TextIndex Composition::MoveVertically(TextIndex index, int lines) const {
  const Line& target = lines_[std::clamp<std::ptrdiff_t>(&LineAt(index) - lines_.data() + lines, 0, lines_.size() - 1)];
  const TextIndex found = IndexAt({CaretAt(index).left, target.baseline});
  // A line's box may end exactly at its baseline, and IndexAt then picks the line below; the clamp
  // keeps the result on the target line.
  return std::clamp(found, target.range.start, target.range.end - 1);
}
