#pragma once

#include <cstddef>

#include "folvane/object/string.h"
#include "folvane/object/unknown.h"

/// The only way to change the document or the preferences. Its boss carries the new values in a data interface.
class ICommand : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("ICommand");

  enum class Undoability {
    kNoOwnStep = 0,  ///< A change to the document joins the previous undo step.
    kOwnStep,
  };

  virtual Undoability GetUndoability() const = 0;
  virtual void SetUndoability(Undoability undoability) = 0;

 protected:
  friend class CommandProcessor;

  /// Makes the change, the first time and at every redo.
  virtual void Do() = 0;

  /// Tells the observers, after `Do` and after `Undo`.
  virtual void DoNotify() = 0;

  /// Only commands that change the document answer true. Preferences never enter the undo history.
  virtual bool CanUndo() const = 0;
  virtual void Undo() = 0;
};

/// The base of commands. One that stores a preference overrides `Do`, and `DoNotify` if anyone listens.
class Command : public CKvUnknown<ICommand> {
 public:
  using CKvUnknown::CKvUnknown;

  Undoability GetUndoability() const final { return undoability_; }
  void SetUndoability(Undoability undoability) final { undoability_ = undoability; }

 protected:
  void DoNotify() override {}
  bool CanUndo() const override { return false; }
  void Undo() override {}

 private:
  Undoability undoability_ = Undoability::kOwnStep;
};

namespace CmdUtils {

Ref<ICommand> CreateCommand(ClassID id);

/// False without a command.
bool ProcessCommand(const Ref<ICommand>& command);

/// Creates a command, lets `fill` set its data interface and processes it. False when either is missing.
///
///   CmdUtils::Process<IActiveFontFilterListData>(kSetActiveFontFilterListCmd, [&](auto& data) {
///   data.SetFilterIDs(ids); });
template <class Data, class Fill>
bool Process(ClassID id, Fill fill) {
  const Ref command = CreateCommand(id);
  const Ref data = Query<Data>(command);
  if (!data) return false;
  fill(*data);
  return ProcessCommand(command);
}

/// Everything processed while it lives is one undo step, which is left out when empty. Sequences nest, and the
/// outermost name counts. Keep one in a `std::optional` to let it span several events.
class SequenceContext {
 public:
  explicit SequenceContext(KvString name = {});
  ~SequenceContext();
  SequenceContext(const SequenceContext&) = delete;
  SequenceContext& operator=(const SequenceContext&) = delete;

  /// Undoes what was processed since this sequence began.
  void Abort();

 private:
  std::size_t start_ = 0;
};

}  // namespace CmdUtils

/// The undo history. On the session. Nothing is undone or redone while a sequence is open.
class IUndoHistory : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IUndoHistory");

  virtual bool Undo() = 0;
  virtual bool Redo() = 0;

  /// Oldest first.
  virtual std::vector<KvString> GetUndoStepNames() const = 0;
  virtual void Clear() = 0;
};
