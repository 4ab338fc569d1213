#pragma once

#include <array>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "folvane/text/shaping.h"

/// A story broken into lines, in the frame's own coordinates. It keeps what it needs of the story, but answers for the
/// story as it was when composed, and only while the installed fonts are the same.
/// Lines break at blanks, after hyphens and between ideographs. Stretches of different directions keep their
/// logical order. Each paragraph is shaped and broken on its own, so that a change composes only the paragraphs that
/// it touches.
class Composition {
 public:
  /// Takes over from `previous`, when that was composed at the same width, every paragraph whose text and formatting
  /// are still the same. `previous` may go away afterwards.
  Composition(const ITextModel& story, KvReal width, const Composition* previous = nullptr);

  KvReal Height() const { return lines_.back().bottom; }

  /// How many paragraphs this composition broke into lines itself, rather than took over.
  std::size_t ComposedParagraphs() const { return composed_; }

  /// One rectangle for each line that the range touches.
  std::vector<KvRect> RectsOf(RangeData range) const;

  /// Without width.
  KvRect CaretAt(TextIndex index) const;

  /// The caret position nearest to a point.
  TextIndex IndexAt(KvPoint point) const;

  /// The line of a caret position, without its break.
  RangeData LineOf(TextIndex index) const;

  /// The same place `lines` further down.
  TextIndex MoveVertically(TextIndex index, int lines) const;

  /// Draws the lines that reach into the context's clip.
  void Draw(cairo_t* context) const;

  /// Marks the text whose own font is missing, beneath what is drawn over it: the selection, then `Draw`.
  void DrawMissingFontMarks(cairo_t* context) const;

 private:
  struct Glyph {
    PlacedGlyph placed;  ///< Relative to its character's start on the baseline.
    TextIndex index;     ///< In its paragraph.
    KvReal size;
    KvReal advance;
    const ShapedItem* item;
  };

  struct Character {
    const AttributeRun* run = nullptr;
    const ShapedItem* item = nullptr;  ///< Null for a paragraph end.
    KvReal x = 0;
    KvReal width = 0;  ///< The characters of a ligature share its width.
    bool startsCluster = false;
  };

  /// Copies of the story's attribute lists, which paragraphs share, and what one composition has found out about
  /// their likeness to the story's own lists.
  class KeptLists {
   public:
    using List = std::shared_ptr<const AttributeBossList>;

    /// Null for null. Equal calls answer the same copy.
    List Keep(const AttributeBossList* theirs);

    bool Same(const List& mine, const AttributeBossList* theirs);

   private:
    std::unordered_map<const AttributeBossList*, List> copies_;  ///< By the story's list.
    std::map<std::pair<const AttributeBossList*, const AttributeBossList*>, bool> compared_;
  };

  /// One paragraph, shaped and broken, with its own copy of its text and formatting. Positions count from its start,
  /// and it never changes once built, so that compositions can share it.
  struct Paragraph {
    /// What a line needs of its paragraph to be placed below the line before it.
    struct Line {
      RangeData range;
      KvReal size = 0;  ///< Of its largest type.
      KvReal leading = 0;
      KvReal largestShift = 0;
    };

    /// `runs` cover `text`, which starts at `start` in the story.
    Paragraph(std::u32string_view text, std::span<const AttributeRun> runs, TextIndex start, KvReal width,
              KeptLists& lists);
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    TextIndex Length() const { return static_cast<TextIndex>(text.size()); }

    /// Whether the story has this paragraph at `start`, with these runs there.
    bool Shows(std::u32string_view story, std::span<const AttributeRun> storyRuns, TextIndex start,
               KeptLists& lists) const;

    std::u32string text;
    std::vector<AttributeRun> runs;
    std::vector<std::array<KeptLists::List, 4>> kept;  ///< What each run points to, in the order of its members.
    std::vector<ShapedItem> items;
    std::vector<Character> characters;
    std::vector<Glyph> glyphs;  ///< By character.
    std::vector<Line> lines;

   private:
    void Measure(const ShapedItem& item);
    bool CanBreakBefore(TextIndex index) const;
    TextIndex FindLineEnd(TextIndex start, KvReal width) const;
    void AddLine(RangeData range);
  };

  /// A line in the story.
  struct Line {
    RangeData range;
    KvReal top = 0;  ///< The box's; lines' boxes do not overlap.
    KvReal baseline = 0;
    KvReal bottom = 0;
    KvReal reach = 0;  ///< How far beyond the box its glyphs may go.
    const Paragraph* paragraph = nullptr;
    TextIndex offset = 0;  ///< Where its paragraph starts.
  };

  void PlaceLines();
  const Line& LineAt(TextIndex index) const;
  static const Character& CharacterAt(const Line& line, TextIndex index) {
    return line.paragraph->characters[index - line.offset];
  }

  /// Calls `visit(line)` for each line that reaches into the context's clip, from the top.
  template <class Visit>
  void ForEachLineInClip(cairo_t* context, Visit visit) const;
  /// Calls `visit(range, first)` for each stretch of `line` that one run and one shaped item cover, in order; `first`
  /// is the stretch's first character. A paragraph end is a stretch of its own.
  template <class Visit>
  static void ForEachStretch(const Line& line, Visit visit);

  void DrawGlyphs(cairo_t* context, const Line& line) const;
  void DrawDecorations(cairo_t* context, const Line& line, bool aboveText) const;
  void DrawKenten(cairo_t* context, const Line& line, RangeData range) const;

  KvReal width_;
  TextIndex length_;
  std::vector<std::shared_ptr<const Paragraph>> paragraphs_;
  std::vector<Line> lines_;
  std::size_t composed_ = 0;
};

/// Draws a stroke of the given `stroke::` type along the middle of `band`. `gap` fills what the type leaves open.
void DrawStroke(cairo_t* context, const KvRect& band, std::int32_t type, KvColor color, KvColor gap);
