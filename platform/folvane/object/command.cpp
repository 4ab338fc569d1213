/*
 * Runs commands and groups them into steps that can be undone. Process and SequenceContext both
 * bracket their work with Begin and End; recorded commands gather in open_, and the outermost End
 * files them in done_. Undo and Redo move whole steps between done_ and undone_.
 */
#include "folvane/object/command.h"

#include <algorithm>
#include <optional>

#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/session.h"

class CommandProcessor final : public CKvUnknown<IUndoHistory> {
 public:
  using CKvUnknown::CKvUnknown;

  void Process(const Ref<ICommand>& command) {
    // Whatever the observers process in answer belongs to the same step.
    Begin({});
    command->Do();
    // Recorded before observers are told, so the commands they process in answer come later in the
    // step and are undone first.
    if (command->CanUndo()) open_.commands.push_back(command);
    command->DoNotify();
    End();
  }

  /// Answers the place in the open step at which the sequence starts.
  std::size_t Begin(KvString name) {
    // The first name that is not empty wins. Process passes none, so a sequence begun inside it
    // can still name the step.
    if (open_.name.IsEmpty()) open_.name = std::move(name);
    ++depth_;
    return open_.commands.size();
  }

  void End() {
    // A sequence of two commands takes the depth through 1, 2, 1, 2, 1, 0, and only the 0 files
    // the step.
    if (--depth_ > 0) return;
    Step step = std::exchange(open_, {});
    // With nothing to undo, the step leaves the redo list intact.
    if (step.commands.empty()) return;

    undone_.clear();
    // Such commands extend the previous step, which keeps its name. With no previous step they
    // form their own.
    const bool joins = !done_.empty() && std::ranges::all_of(step.commands, [](const auto& command) {
      return command->GetUndoability() == ICommand::Undoability::kNoOwnStep;
    });
    if (joins) {
      std::ranges::move(step.commands, std::back_inserter(done_.back().commands));
    } else {
      done_.push_back(std::move(step));
    }
  }

  void AbortFrom(std::size_t start) {
    // The start can lie past the end once an outer abort has removed commands: 3 with one command
    // left becomes 1.
    const auto first = open_.commands.begin() + std::min(start, open_.commands.size());
    const Commands aborted(first, open_.commands.end());
    // Removed before reverting, because observers may append new commands to open_ during the
    // notification.
    open_.commands.erase(first, open_.commands.end());
    Revert(aborted);
  }

  bool Undo() override {
    const auto commands = MoveLastStep(done_, undone_);
    if (commands) Revert(*commands);
    return commands.has_value();
  }

  bool Redo() override {
    const auto commands = MoveLastStep(undone_, done_);
    if (!commands) return false;
    // Redo runs in the original order, Revert in the opposite one.
    for (const auto& command : *commands) command->Do();
    Notify(*commands);
    return true;
  }

  std::vector<KvString> GetUndoStepNames() const override {
    std::vector<KvString> names;
    std::ranges::transform(done_, std::back_inserter(names), &Step::name);
    return names;
  }

  void Clear() override {
    done_.clear();
    undone_.clear();
  }

 private:
  using Commands = std::vector<Ref<ICommand>>;

  struct Step {
    KvString name;
    Commands commands;
  };

  std::optional<Commands> MoveLastStep(std::vector<Step>& from, std::vector<Step>& to) const {
    // No step moves while one is open, so Undo and Redo answer false then.
    if (depth_ > 0 || from.empty()) return std::nullopt;
    to.push_back(std::move(from.back()));
    from.pop_back();
    // Returned as a copy: an observer that processes a command clears undone_ while the caller
    // still loops.
    return to.back().commands;
  }

  static void Revert(const Commands& commands) {
    std::for_each(commands.rbegin(), commands.rend(), [](const auto& command) { command->Undo(); });
    Notify(commands);
  }

  /// Only once the whole step is through, so that nobody sees half of it.
  static void Notify(const Commands& commands) {
    for (const auto& command : commands) command->DoNotify();
  }

  std::vector<Step> done_;
  std::vector<Step> undone_;
  Step open_;
  int depth_ = 0;
};

namespace {

constexpr ImplementationID kCommandProcessorImpl = NamedID("CommandProcessor");
HOST_IMPLEMENTATION(CommandProcessor);

const BossTable kBosses{{.addTo = kSessionBoss, .with = {{IUndoHistory::kIID, kCommandProcessorImpl}}}};

}  // namespace

namespace CmdUtils {

Ref<ICommand> CreateCommand(ClassID id) { return CreateObject<ICommand>(id); }

// False means that nothing ran, for lack of a command or a processor.
bool ProcessCommand(const Ref<ICommand>& command) {
  const Ref processor = QuerySession<CommandProcessor>();
  if (!command || !processor) return false;
  processor->Process(command);
  return true;
}

SequenceContext::SequenceContext(KvString name) {
  if (const Ref processor = QuerySession<CommandProcessor>()) start_ = processor->Begin(std::move(name));
}

SequenceContext::~SequenceContext() {
  if (const Ref processor = QuerySession<CommandProcessor>()) processor->End();
}

// Undoes what was recorded since the constructor. The sequence stays open until its destructor
// calls End.
void SequenceContext::Abort() {
  if (const Ref processor = QuerySession<CommandProcessor>()) processor->AbortFrom(start_);
}

}  // namespace CmdUtils
