/*
 * Holds the selection and its story, types into it, and reads and edits the attributes that it
 * covers. TextSelection creates the story and has the observer on its own boss pass on the story's
 * changes, so whoever watches the selection hears of both. TextAttributeSuite caches runs and
 * values and compares TextSelection's Revision to know when they are stale. Attributes set at a
 * bare caret wait in TextSelection until TypeText lays them on the new text.
 */
#include "folvane/text/selection.h"

#include <optional>
#include <set>
#include <unordered_map>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/text/story_state.h"

namespace {

constexpr ImplementationID kSelectionUtilsImpl = NamedID("SelectionUtils");
constexpr ImplementationID kTextSelectionImpl = NamedID("TextSelection");
constexpr ImplementationID kSelectionStoryObserverImpl = NamedID("SelectionStoryObserver");
constexpr ImplementationID kTextAttributeSuiteImpl = NamedID("TextAttributeSuite");

const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{ISelectionUtils::kIID, kSelectionUtilsImpl}}},
    {.id = kSelectionBoss,
     .with =
         {
             {ISubject::kIID, kCSubjectImpl},
             {IObserver::kIID, kSelectionStoryObserverImpl},
             {ITextSelection::kIID, kTextSelectionImpl},
             {ITextAttributeSuite::kIID, kTextAttributeSuiteImpl},
         }},
};

const StringTable kStrings{{"Typing", "", "入力"}};

class SelectionUtils final : public CKvUnknown<ISelectionUtils> {
 public:
  using CKvUnknown::CKvUnknown;
  Ref<IKvUnknown> GetActiveSelection() const override { return selection_; }

 private:
  // Made once and kept as long as this object lives, so that callers share one selection.
  const Ref<IKvUnknown> selection_ = CreateBoss(kSelectionBoss);
};
HOST_IMPLEMENTATION(SelectionUtils);

class TextSelection final : public CKvUnknown<ITextSelection> {
 public:
  explicit TextSelection(IKvUnknown* boss) : CKvUnknown(boss) {
    // The members are initialised before this body runs, so story_ exists by now.
    Query<ISubject>(story_)->AttachObserver(*Query<IObserver>(boss), ITextModel::kIID);
  }

  Ref<ITextModel> QueryStory() const override { return story_; }
  Kind GetKind() const override { return kind_; }
  RangeData GetRange() const override {
    // The story can get shorter without this class, so the stored range is clamped again whenever
    // it is read.
    return kind_ == Kind::kFrame ? story_->WholeRange() : range_.ClampedTo(story_->WholeRange());
  }

  void SelectText(RangeData range) override { Select(Kind::kText, range.ClampedTo(story_->WholeRange())); }
  void SelectFrame() override { Select(Kind::kFrame, {}); }
  void DeselectAll() override { Select(Kind::kNothing, {}); }

  void TypeText(std::u32string_view text) override {
    if (kind_ != Kind::kText) return;
    const RangeData replaced = GetRange();
    // Where the new text will stand: four characters typed over 3..5 fill 3..7.
    const RangeData typed{replaced.start, replaced.start + static_cast<TextIndex>(text.size())};
    // Typing goes on only from a bare caret at the very revision that the last typing left. Moving
    // the caret, setting waiting attributes or changing the story gives another revision and so
    // begins a new undo step.
    const bool continues = replaced.IsEmpty() && typedUpTo_ == Revision();
    const std::uint64_t changesBefore = story_->GetChangeCount();
    {
      const CmdUtils::SequenceContext sequence("Typing"_key);
      // The replacement has to run first, because the waiting attributes are applied to the range
      // that only the typed text fills.
      for (const Ref<ICommand>& command :
           {story_->ReplaceCmd(replaced, std::u32string(text)), story_->ApplyCmd({{typed, waiting_}})}) {
        if (continues) command->SetUndoability(ICommand::Undoability::kNoOwnStep);
        CmdUtils::ProcessCommand(command);
      }
    }
    // A moved caret drops the waiting attributes, so this comes after the commands that carry
    // them. It also raises the change count, so the revision is noted only afterwards.
    SelectText({typed.end, typed.end});
    // Typing a letter over the same letter makes no step that the next one could join.
    if (!text.empty() && story_->GetChangeCount() != changesBefore) typedUpTo_ = Revision();
  }

  /// The attributes that wait at the caret for the next typed text.
  const AttributeBossList& Waiting() const { return waiting_; }

  void SetWaiting(AttributeBossList attributes) {
    // Setting an equal list leaves the revision alone, so typing still continues and no cache is
    // emptied.
    if (attributes == waiting_) return;
    waiting_ = std::move(attributes);
    ++changeCount_;
    Broadcast(this, kStoryChangedMsg, kIID);
  }

  /// Differs whenever the selection or the story does.
  std::uint64_t Revision() const { return changeCount_ + story_->GetChangeCount(); }

 private:
  void Select(Kind kind, RangeData range) {
    // Selecting the same range again must not lose the attributes that wait there.
    if (kind == kind_ && range == range_) return;
    kind_ = kind;
    range_ = range;
    waiting_ = {};
    // Counted before the broadcast, so that an observer who asks for attributes at once finds the
    // cache out of date.
    ++changeCount_;
    Broadcast(this, kSelectionChangedMsg, kIID);
  }

  const Ref<ITextModel> story_ = CreateObject<ITextModel>(kStoryBoss);
  Kind kind_ = Kind::kNothing;
  RangeData range_;
  AttributeBossList waiting_;
  std::uint64_t changeCount_ = 0;
  std::optional<std::uint64_t> typedUpTo_;  ///< Typing that goes on from this revision is the same undo step.
};
HOST_IMPLEMENTATION(TextSelection);

class SelectionStoryObserver final : public CObserver {
 public:
  using CObserver::CObserver;
  void Update(const Notification& notification) override { Broadcast(this, notification.change, ITextSelection::kIID); }
};
HOST_IMPLEMENTATION(SelectionStoryObserver);

// Lists each value once, in the order of first appearance: sizes 12, 12, 14, 12 give 12, 14.
std::vector<Attribute> DistinctValues(std::span<const AttributeRun> runs, ClassID id) {
  const auto byValue = [](const Attribute* a, const Attribute* b) { return a->GetValue() < b->GetValue(); };
  std::set<const Attribute*, decltype(byValue)> seen;
  std::vector<Attribute> values;
  const Attribute* previous = nullptr;
  for (const AttributeRun& run : runs) {
    const Attribute* value = run.Find(id);
    // Neighbouring runs often share one attribute object, and the pointer comparison passes over
    // those without a search. The set then compares by value, which also finds equal attributes
    // held in different objects.
    if (value && value != std::exchange(previous, value) && seen.insert(value).second) values.push_back(*value);
  }
  return values;
}

class TextAttributeSuite final : public CKvUnknown<ITextAttributeSuite> {
 public:
  explicit TextAttributeSuite(IKvUnknown* boss) : CKvUnknown(boss), selection_(*Query<TextSelection>(boss)) {}

  bool CanApplyAttributes() const override { return selection_.GetKind() != ITextSelection::Kind::kNothing; }

  std::span<const Attribute> GetAttrValues(ClassID id) const override {
    // This must come first, since it empties values_ when the revision has changed. The span
    // returned below views the cache and lasts until that happens again.
    const auto runs = GetRuns();
    const auto [entry, isNew] = values_.try_emplace(id);
    if (isNew) entry->second = DistinctValues(runs, id);
    return entry->second;
  }

  std::vector<FontReference> GetFonts() const override {
    std::vector<FontReference> fonts;
    for (const AttributeRun& run : GetRuns()) {
      const FontReference font{run[attr::kFontFamily], run[attr::kFontStyle]};
      if (std::ranges::find(fonts, font) == fonts.end()) fonts.push_back(font);
    }
    return fonts;
  }

  std::span<const AttributeRun> GetRuns() const override {
    // The exchange stores the new revision and answers the old one. Before the first call the
    // optional is empty, which differs from any number.
    if (std::exchange(revision_, selection_.Revision()) != selection_.Revision()) {
      values_.clear();
      runs_ = CanApplyAttributes() ? CollectRuns() : std::vector<AttributeRun>();
    }
    return runs_;
  }

  bool ApplyAttributes(const AttributeBossList& attributes, Strand strand) override {
    return Edit({.apply = attributes, .strand = strand});
  }
  bool ClearAttribute(ClassID id, Strand strand) override { return Edit({.clear = {id}, .strand = strand}); }

 private:
  static bool BelongsToPair(ClassID id) { return id == attr::kKerning || id == attr::kKerningMethod; }

  std::vector<AttributeRun> CollectRuns() const {
    const Ref story = selection_.QueryStory();
    const RangeData range = selection_.GetRange();
    if (!range.IsEmpty()) return story->GetRuns(range);

    AttributeRun caret = story->GetRunAt(CharacterOfCaret(story->GetText(), range.start));
    // In an empty paragraph the caret takes its character formatting from the paragraph end before
    // it, which belongs to another paragraph. The paragraph attributes therefore come from the
    // caret's own place.
    caret.paragraph = story->GetRunAt(range.start).paragraph;
    // This points into the selection and is no copy. SetWaiting raises the revision, so the run is
    // collected again after a change.
    caret.overrides = &selection_.Waiting();
    return {caret};
  }

  bool Edit(AttributeEdit edit) {
    if (!CanApplyAttributes()) return false;
    const Ref story = selection_.QueryStory();
    edit.range = selection_.GetRange();
    const bool emptyFrame = selection_.GetKind() == ITextSelection::Kind::kFrame && edit.range.IsEmpty();
    // A frame without text still holds its closing paragraph end. Widening the range to it, from
    // 0..0 to 0..1, lets the edit format the empty story instead of waiting at a caret.
    if (emptyFrame) edit.range.end = story->TotalLength();
    if (edit.range.IsEmpty() && edit.strand == Strand::kCharacter) edit = KeepWaitingAtCaret(edit);
    return CmdUtils::ProcessCommand(story->ApplyCmd({std::move(edit)}));
  }

  /// Answers what is left for the pair around the caret.
  AttributeEdit KeepWaitingAtCaret(const AttributeEdit& edit) {
    // Kerning is kept on the first character of a pair: for a caret at 5 that is character 4, the
    // range 4..5.
    AttributeEdit pair{{edit.range.start - 1, edit.range.start}};
    AttributeBossList waiting = selection_.Waiting();
    // Kerning concerns characters that already stand in the story and is applied at once. The
    // other attributes wait for the next typed text.
    for (const Attribute& attribute : edit.apply)
      (BelongsToPair(attribute.GetClass()) ? pair.apply : waiting).ApplyAttribute(attribute);
    for (const ClassID id : edit.clear) {
      if (BelongsToPair(id)) pair.clear.push_back(id);
      waiting.ClearOverride(id);
    }
    selection_.SetWaiting(std::move(waiting));
    return pair;
  }

  TextSelection& selection_;
  mutable std::optional<std::uint64_t> revision_;
  mutable std::vector<AttributeRun> runs_;
  mutable std::unordered_map<ClassID, std::vector<Attribute>> values_;
};
HOST_IMPLEMENTATION(TextAttributeSuite);

}  // namespace
