#pragma once

#include <memory>
#include <string>
#include <vector>

#include "folvane/text/text_model.h"

/// The attribute lists along a text. Neighbouring runs always differ.
class RunList {
 public:
  struct Run {
    TextIndex end;
    std::shared_ptr<const AttributeBossList> attributes;

    bool operator==(const Run& other) const {
      return end == other.end && (attributes == other.attributes || *attributes == *other.attributes);
    }
  };

  /// One unformatted run.
  explicit RunList(TextIndex length);

  /// The run that holds the character.
  std::vector<Run>::const_iterator RunAt(TextIndex index) const;

  /// `edits` are in order and do not overlap.
  void Apply(std::span<const AttributeEdit> edits);

  /// Puts `length` characters with these attributes in the place of a range.
  void Replace(RangeData range, TextIndex length, std::shared_ptr<const AttributeBossList> attributes);

  bool operator==(const RunList&) const = default;

 private:
  void Append(TextIndex end, std::shared_ptr<const AttributeBossList> attributes);

  std::vector<Run> runs_;
};

/// Everything that undo restores. A story holds one and never changes it: an edit makes the next.
struct StoryState {
  void Replace(RangeData range, std::u32string_view replacement);
  void Apply(std::vector<AttributeEdit> edits);

  bool operator==(const StoryState&) const = default;

  std::u32string text{kParagraphEnd};
  RunList characters{1};
  RunList paragraphs{1};
  KvMatrix frameMatrix;
};

RangeData ParagraphsOf(std::u32string_view text, RangeData range);

/// The character whose formatting a caret has: the one before it, or at the start of a paragraph with text, the first.
TextIndex CharacterOfCaret(std::u32string_view text, TextIndex caret);
