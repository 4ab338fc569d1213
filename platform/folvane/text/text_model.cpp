/*
 * Keeps the text, its attributes and the frame's matrix in shared states that are replaced whole
 * and not edited in place. An edit is packed into a command, which copies the current state, edits
 * the copy and hands it to the model; undo hands back the state from before. Announcing is a
 * separate step that compares the current state with the last one announced. A preview is a second
 * state beside the real one, read by GetShownRuns and dropped by the next change.
 */
#include <unicode/uchar.h>

#include <functional>

#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/text/glyph_utils.h"
#include "folvane/text/story_state.h"

namespace {

constexpr ImplementationID kTextModelImpl = NamedID("TextModel");
constexpr ImplementationID kEditStoryCommandImpl = NamedID("EditStoryCommand");
constexpr ClassID kEditStoryCmd = NamedID("EditStoryCmd");
constexpr UID kStoryUID{1};

const BossTable kBosses{
    {.id = kStoryBoss, .with = {{ITextModel::kIID, kTextModelImpl}, {ISubject::kIID, kCSubjectImpl}}},
    {.id = kEditStoryCmd, .with = {{ICommand::kIID, kEditStoryCommandImpl}}},
};

FontPtr DefaultFont(const IFontMgr& fonts) {
  for (const char* name : {"Vollkorn", "DejaVu Serif"}) {
    if (FontPtr font = fonts.QueryFont(name)) return font;
  }
  return fonts.GetFamilies().empty() ? nullptr : fonts.GetFamilies().front()->GetDefaultFace();
}

AttributeBossList DefaultAttributes() {
  AttributeBossList defaults;
  for (const auto& definition : GetAttributeDefinitions()) defaults.ApplyAttribute(definition.initial);
  const Ref fonts = QuerySession<IFontMgr>();
  // The font depends on what is installed, so it goes on top of the initial values; with no font
  // at all these stay as they are.
  if (const FontPtr font = DefaultFont(*fonts)) {
    defaults.ApplyAttributes(
        {{attr::kFontFamily, fonts->GetFamilyUID(font->GetFamilyName())}, {attr::kFontStyle, font->GetStyleName()}});
  }
  return defaults;
}

class TextModel final : public CKvUnknown<ITextModel> {
 public:
  using CKvUnknown::CKvUnknown;
  using State = std::shared_ptr<const StoryState>;

  UID GetUID() const override { return kStoryUID; }
  std::u32string_view GetText() const override { return state_->text; }
  KvMatrix InnerToPasteboardMatrix() const override { return state_->frameMatrix; }
  std::uint64_t GetChangeCount() const override { return changeCount_; }

  std::vector<AttributeRun> GetRuns(RangeData range) const override { return RunsOf(*state_, range); }
  std::vector<AttributeRun> GetShownRuns(RangeData range) const override {
    return RunsOf(preview_ ? *preview_ : *state_, range);
  }

  void ShowPreview(std::vector<AttributeEdit> edits) override {
    // Starts from the real state and not from the preview before it, so successive previews do not
    // pile up.
    StoryState shown = *state_;
    shown.Apply(std::move(edits));
    if (shown == *state_) return EndPreview();
    preview_ = std::make_shared<StoryState>(std::move(shown));
    AnnouncePreview();
  }

  void EndPreview() override {
    // Cleared before the broadcast, so that an observer asking for the shown runs already gets the
    // text's own.
    if (!std::exchange(preview_, nullptr)) return;
    AnnouncePreview();
  }

  Ref<ICommand> ReplaceCmd(RangeData range, std::u32string text) override {
    std::ranges::replace(text, U'\n', kParagraphEnd);
    return EditCmd([range, text = std::move(text)](StoryState& state) { state.Replace(range, text); });
  }

  Ref<ICommand> ApplyCmd(std::vector<AttributeEdit> edits) override {
    return EditCmd([edits = std::move(edits)](StoryState& state) { state.Apply(edits); });
  }

  Ref<ICommand> ScaleFrameCmd(KvReal x, KvReal y) override {
    // Replaces the matrix instead of multiplying it: scaling by 2 twice leaves 2, not 4.
    return EditCmd([=](StoryState& state) { state.frameMatrix = KvMatrix::Scale(x, y); });
  }

  const State& GetState() const { return state_; }

  /// The ranges of a preview would no longer fit, and what it shows must never pass for the text's own.
  void SetState(State state) {
    state_ = std::move(state);
    preview_ = nullptr;
    // Counts up on undo too, so an old state never comes back under its old count.
    ++changeCount_;
  }

  /// The commands of one undo step each ask for this, and one broadcast serves them all.
  void Announce() {
    // If a step takes the state from A over B to C, the first call announces A to C and the second
    // finds C already announced. Pointers are compared here, not contents.
    const State before = std::exchange(announced_, state_);
    if (before == state_) return;
    const bool sameText = before->text == state_->text && before->characters == state_->characters &&
                          before->paragraphs == state_->paragraphs;
    Broadcast(this, sameText ? kFrameScaledMsg : kStoryChangedMsg, kIID);
  }

 private:
  Ref<ICommand> EditCmd(std::function<void(StoryState&)> edit);

  std::vector<AttributeRun> RunsOf(const StoryState& state, RangeData range) const {
    range = range.ClampedTo({0, TotalLength()});
    std::vector<AttributeRun> runs;
    auto character = state.characters.RunAt(range.start);
    auto paragraph = state.paragraphs.RunAt(range.start);
    // Cuts wherever either kind of run ends. Character runs 0–4 and 4–10 with paragraph runs 0–6
    // and 6–10 give, for the range 2–8, the pieces 2–4, 4–6 and 6–8. The pieces point to
    // attributes held elsewhere and do not keep them alive.
    for (TextIndex start = range.start; start < range.end;) {
      const TextIndex end = std::min({character->end, paragraph->end, range.end});
      runs.push_back({{start, end}, character->attributes.get(), paragraph->attributes.get(), &defaults_});
      if (character->end == end) ++character;
      if (paragraph->end == end) ++paragraph;
      start = end;
    }
    return runs;
  }

  void AnnouncePreview() {
    ++changeCount_;
    Broadcast(this, kStoryChangedMsg, kIID);
  }

  const AttributeBossList defaults_ = DefaultAttributes();
  State state_ = std::make_shared<StoryState>();
  std::uint64_t changeCount_ = 0;
  // Must be declared after `state_`, which it copies: members are initialised in that order.
  State announced_ = state_;
  State preview_;  ///< What the text shows in the place of `state_`, if it differs.
};
HOST_IMPLEMENTATION(TextModel);

class EditStoryCommand final : public Command {
 public:
  using Command::Command;

  void Set(TextModel& story, std::function<void(StoryState&)> edit) {
    story_ = &story;
    edit_ = std::move(edit);
  }

 private:
  void Do() override {
    // Only the first Do runs the edit, then lets go of it with all it captured; a redo puts the
    // stored result back.
    if (!after_) {
      before_ = story_->GetState();
      StoryState next = *before_;
      std::exchange(edit_, nullptr)(next);
      // An edit without effect reuses the old pointer, by which CanUndo knows it. The model is
      // then left alone, with its preview and change count.
      after_ = next == *before_ ? before_ : std::make_shared<StoryState>(std::move(next));
    }
    if (CanUndo()) story_->SetState(after_);
  }

  void DoNotify() override { story_->Announce(); }
  bool CanUndo() const override { return after_ != before_; }
  void Undo() override { story_->SetState(before_); }

  Ref<TextModel> story_;
  std::function<void(StoryState&)> edit_;
  TextModel::State before_;
  TextModel::State after_;
};
HOST_IMPLEMENTATION(EditStoryCommand);

Ref<ICommand> TextModel::EditCmd(std::function<void(StoryState&)> edit) {
  const Ref command = CreateObject<EditStoryCommand>(kEditStoryCmd);
  command->Set(*this, std::move(edit));
  return command;
}

}  // namespace

RangeData ITextModel::ParagraphsOf(RangeData range) const { return ::ParagraphsOf(GetText(), range); }

AttributeRun ITextModel::GetRunAt(TextIndex index) const {
  // An index at or past the end gives the last character's run: 5 becomes 4 in a text of length 5.
  // The text must have at least one character.
  index = std::clamp(index, 0, TotalLength() - 1);
  return GetRuns({index, index + 1}).front();
}

// Words are made of letters, decimal digits and marks. In "ab3, c", index 1 gives 0–3, the comma
// at 3 gives itself, 3–4, and the space at 4 gives the empty range 4–4.
RangeData ITextModel::FindWordRange(TextIndex index) const {
  const std::u32string_view text = GetText();
  const auto isInWord = [&](TextIndex i) {
    return i >= 0 && i < TotalLength() && (U_GET_GC_MASK(text[i]) & (U_GC_L_MASK | U_GC_ND_MASK | U_GC_M_MASK)) != 0;
  };
  if (index < 0 || index >= TotalLength()) return {index, index};
  if (!u_isgraph(text[index]) && text[index] != kPageNumber) return {index, index};

  RangeData word{index, index + 1};
  if (!isInWord(index)) return word;
  while (isInWord(word.start - 1)) --word.start;
  while (isInWord(word.end)) ++word.end;
  return word;
}
