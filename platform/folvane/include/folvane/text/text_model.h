#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "folvane/object/command.h"
#include "folvane/object/unknown.h"
#include "folvane/text/attributes.h"

/// A position in a story, counted in Unicode characters. There is no other unit.
using TextIndex = std::int32_t;

inline constexpr char32_t kParagraphEnd = U'\r';

/// From `start` up to, not including, `end`. An empty range is a caret.
struct RangeData {
  TextIndex start = 0;
  TextIndex end = 0;

  constexpr TextIndex Length() const { return end - start; }
  constexpr bool IsEmpty() const { return end <= start; }
  constexpr bool Contains(TextIndex index) const { return index >= start && index < end; }
  [[nodiscard]] constexpr RangeData ClampedTo(RangeData limits) const {
    const TextIndex first = std::clamp(start, limits.start, limits.end);
    return {first, std::clamp(end, first, limits.end)};
  }
  constexpr bool operator==(const RangeData&) const = default;
};

/// A stretch of text that is formatted alike, with every attribute resolved. Valid until the story changes.
struct AttributeRun {
  /// Null for a class that is no text attribute.
  const Attribute* Find(ClassID id) const {
    for (const AttributeBossList* list : {overrides, character, paragraph, defaults}) {
      if (const Attribute* found = list ? list->QueryByClassID(id) : nullptr) return found;
    }
    return nullptr;
  }

  template <class T>
  const T& operator[](AttributeKey<T> key) const {
    return Find(key)->template As<T>();
  }

  RangeData range;
  const AttributeBossList* character = nullptr;
  const AttributeBossList* paragraph = nullptr;
  const AttributeBossList* defaults = nullptr;
  const AttributeBossList* overrides = nullptr;  ///< For trying attributes out on top of the text's own.
};

struct AttributeEdit {
  RangeData range;
  AttributeBossList apply;
  std::vector<ClassID> clear;
  Strand strand = Strand::kCharacter;  ///< On the paragraph strand the range grows to whole paragraphs.
};

inline constexpr ClassID kStoryBoss = NamedID("StoryBoss");

/// Broadcast on the story's subject under `ITextModel::kIID` after each change, undo and redo.
inline constexpr ClassID kStoryChangedMsg = NamedID("StoryChanged");
/// In its place when only the frame's scale has changed.
inline constexpr ClassID kFrameScaledMsg = NamedID("FrameScaled");

/// The document's one story, in its one frame. Ranges are clamped to the text.
class ITextModel : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x202};

  virtual UID GetUID() const = 0;

  /// Always ends in a `kParagraphEnd` that cannot be selected or deleted. Valid until the story changes.
  virtual std::u32string_view GetText() const = 0;

  /// The runs that cover a range, cut to it: the story's own formatting, which the panels show and commands change.
  virtual std::vector<AttributeRun> GetRuns(RangeData range) const = 0;
  /// The same runs with a preview on top: what the text is drawn with.
  virtual std::vector<AttributeRun> GetShownRuns(RangeData range) const = 0;

  /// From the frame's own coordinates to those of the page.
  virtual KvMatrix InnerToPasteboardMatrix() const = 0;

  /// Differs whenever the story does.
  virtual std::uint64_t GetChangeCount() const = 0;

  // Each answers a command for `CmdUtils::ProcessCommand`. One that would change nothing leaves no undo step.

  /// The new text is formatted like the first character that it replaces, or else as a caret there would be.
  virtual Ref<ICommand> ReplaceCmd(RangeData range, std::u32string text) = 0;
  virtual Ref<ICommand> ApplyCmd(std::vector<AttributeEdit> edits) = 0;
  virtual Ref<ICommand> ScaleFrameCmd(KvReal x, KvReal y) = 0;

  /// Shows character edits over the text as they would look once made, without making them: `GetShownRuns` answers
  /// the runs with the edits on top, and the story announces the change, but there is nothing to undo, and `GetRuns`,
  /// the state that commands and undo work on, stays as it was. The edits are in order and do not overlap. A preview
  /// takes the place of the one before; `EndPreview` and every change to the story take it away.
  virtual void ShowPreview(std::vector<AttributeEdit> edits) = 0;
  virtual void EndPreview() = 0;

  TextIndex TotalLength() const { return static_cast<TextIndex>(GetText().size()); }

  /// Everything but the last paragraph end.
  RangeData WholeRange() const { return {0, TotalLength() - 1}; }

  /// The paragraphs that a range touches, with their ends.
  RangeData ParagraphsOf(RangeData range) const;

  /// The formatting of one character.
  AttributeRun GetRunAt(TextIndex index) const;

  /// The word that holds a position. A run of letters and digits is a word, and so is each other visible character.
  /// White space answers an empty range at the position.
  RangeData FindWordRange(TextIndex index) const;
};
