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

bool IsBlank(char32_t character) { return character == kParagraphEnd || u_isWhitespace(character); }

bool BreaksFreely(char32_t character) { return u_getIntPropertyValue(character, UCHAR_LINE_BREAK) == U_LB_IDEOGRAPHIC; }

/// In em, what a run adds after each of its characters.
KvReal SpacingAfter(const AttributeRun& run) {
  const KvReal kerning = run[attr::kKerning];
  return run[attr::kTracking] + (IsNear(kerning, kKernByMethod) ? 0 : kerning) + std::max(run[attr::kAkiAfter], 0.0);
}

}  // namespace

Composition::Composition(const ITextModel& story, KvReal width)
    : text_(story.GetText()),
      runs_(story.GetRuns({0, story.TotalLength()})),
      items_(Shape(text_, runs_)),
      characters_(text_.size()) {
  for (const AttributeRun& run : runs_) {
    for (TextIndex i = run.range.start; i < run.range.end; ++i) characters_[i].run = &run;
  }
  for (const ShapedItem& item : items_) Measure(item);
  std::ranges::stable_sort(glyphs_, {}, &Glyph::index);
  for (TextIndex start = 0; start < story.TotalLength(); start = lines_.back().range.end)
    AddLine({start, FindLineEnd(start, width)});
}

void Composition::Measure(const ShapedItem& item) {
  for (const ShapedGlyph& glyph : item.glyphs) {
    Character& character = characters_[glyph.index];
    const AttributeRun& run = *character.run;
    const std::int32_t place = run[attr::kPosition];
    const KvReal raised = place == position::kSuperscript ? kScriptShift
                          : place == position::kSubscript ? -kScriptShift
                                                          : 0;
    const KvReal em = run[attr::kPointSize] * (raised != 0 ? kScriptSize : 1);
    const KvReal size = em * (glyph.reducedCapital ? kSmallCapSize : 1);
    const KvReal stretch = run[attr::kHorizontalScale];

    if (!std::exchange(character.startsCluster, true)) character.width += std::max(run[attr::kAkiBefore], 0.0) * em;
    const KvPoint origin{
        character.width + glyph.offset.x * size * stretch,
        glyph.offset.y * size * run[attr::kVerticalScale] - run[attr::kBaselineShift] - raised * run[attr::kPointSize]};
    glyphs_.push_back({{glyph.id, origin}, glyph.index, size, glyph.advance * size * stretch, &item});
    character.width += glyphs_.back().advance;
  }

  for (TextIndex start = item.range.start; start < item.range.end;) {
    TextIndex end = start + 1;
    while (end < item.range.end && !characters_[end].startsCluster) ++end;
    const AttributeRun& last = *characters_[end - 1].run;
    const KvReal width =
        characters_[start].width + SpacingAfter(last) * last[attr::kPointSize] * last[attr::kHorizontalScale];
    for (TextIndex i = start; i < end; ++i) {
      characters_[i].width = width / (end - start);
      characters_[i].item = &item;
    }
    start = end;
  }
}

bool Composition::CanBreakBefore(TextIndex index) const {
  const char32_t before = text_[index - 1];
  if (!characters_[index].startsCluster || IsBlank(text_[index])) return false;
  if ((*characters_[index - 1].run)[attr::kNoBreak] && (*characters_[index].run)[attr::kNoBreak]) return false;
  return IsBlank(before) || before == U'-' || BreaksFreely(text_[index]);
}

TextIndex Composition::FindLineEnd(TextIndex start, KvReal width) const {
  TextIndex lastBreak = start;
  KvReal x = 0;
  for (TextIndex i = start;; ++i) {
    if (text_[i] == kParagraphEnd) return i + 1;
    if (i > start && CanBreakBefore(i)) lastBreak = i;
    x += characters_[i].width;
    if (x <= width || i == start || IsBlank(text_[i])) continue;
    if (lastBreak > start) return lastBreak;
    if (characters_[i].startsCluster) return i;
  }
}

void Composition::AddLine(RangeData range) {
  KvReal x = 0, size = 0, leading = 0, shift = 0;
  const AttributeRun* measured = nullptr;
  for (TextIndex i = range.start; i < range.end; ++i) {
    characters_[i].x = std::exchange(x, x + characters_[i].width);
    const bool endsText = text_[i] == kParagraphEnd && i > range.start;
    if (endsText || std::exchange(measured, characters_[i].run) == characters_[i].run) continue;
    const AttributeRun& run = *measured;
    size = std::max(size, run[attr::kPointSize] * run[attr::kVerticalScale]);
    shift = std::max(shift, std::abs(run[attr::kBaselineShift]));
    const KvReal automatic = run[attr::kPointSize] * run[attr::kAutoLeadingFactor];
    leading = std::max(leading, IsNear(run[attr::kLeading], kAutoLeading) ? automatic : run[attr::kLeading]);
  }

  // Right-to-left stretches are mirrored in place.
  for (TextIndex start = range.start, end = 0; start < range.end; start = end) {
    const ShapedItem* item = characters_[start].item;
    end = item ? std::min(item->range.end, range.end) : start + 1;
    if (!item || item->glyphs.empty() || item->glyphs.front().index <= item->glyphs.back().index) continue;
    const KvReal edges = characters_[start].x + characters_[end - 1].x + characters_[end - 1].width;
    for (TextIndex i = start; i < end; ++i) characters_[i].x = edges - characters_[i].x - characters_[i].width;
  }

  const KvReal baseline = lines_.empty() ? size * kAscent : lines_.back().baseline + leading;
  lines_.push_back({range, baseline - size * kAscent, baseline, baseline + size * kDescent, shift});
}

const Composition::Line& Composition::LineAt(TextIndex index) const {
  const auto line = std::ranges::upper_bound(lines_, index, {}, [](const Line& each) { return each.range.end; });
  return line == lines_.end() ? lines_.back() : *line;
}

std::vector<KvRect> Composition::RectsOf(RangeData range) const {
  std::vector<KvRect> rects;
  for (const Line* line = &LineAt(range.start); line != lines_.data() + lines_.size() && line->range.start < range.end;
       ++line) {
    const RangeData part = range.ClampedTo(line->range);
    if (part.IsEmpty()) continue;
    KvRect rect{characters_[part.start].x, line->top, characters_[part.start].x, line->bottom};
    for (const Character& character : std::span(characters_).subspan(part.start, part.Length())) {
      rect.left = std::min(rect.left, character.x);
      rect.right = std::max(rect.right, character.x + character.width);
    }
    rects.push_back(rect);
  }
  return rects;
}

KvRect Composition::CaretAt(TextIndex index) const {
  const KvReal x = characters_[std::clamp<TextIndex>(index, 0, characters_.size() - 1)].x;
  return {x, LineAt(index).top, x, LineAt(index).bottom};
}

TextIndex Composition::IndexAt(KvPoint point) const {
  const auto below = std::ranges::find_if(lines_, [&](const Line& line) { return point.y < line.bottom; });
  const RangeData line = LineOf((below == lines_.end() ? lines_.back() : *below).range.start);
  const auto candidates = std::span(characters_).subspan(line.start, line.Length() + 1);
  return line.start +
         (std::ranges::min_element(candidates, {}, [&](const Character& c) { return std::abs(c.x - point.x); }) -
          candidates.begin());
}

RangeData Composition::LineOf(TextIndex index) const {
  return {LineAt(index).range.start, LineAt(index).range.end - 1};
}

TextIndex Composition::MoveVertically(TextIndex index, int lines) const {
  const Line& target = lines_[std::clamp<std::ptrdiff_t>(&LineAt(index) - lines_.data() + lines, 0, lines_.size() - 1)];
  const TextIndex found = IndexAt({CaretAt(index).left, target.baseline});
  return std::clamp(found, target.range.start, target.range.end - 1);
}
