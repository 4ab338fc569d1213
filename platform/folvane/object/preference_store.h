#pragma once

#include <map>
#include <string>

#include "folvane/object/preference_file.h"
#include "folvane/object/timer.h"

/// Keeps the persistent implementations of one boss in a file, which other instances of the host may share. A save
/// reads the file again under a lock and writes back onto it what this store changed since it last read or wrote it:
/// within each record, each value it changed and, of a list merged by element, each element it added or removed, so
/// that what another instance saved meanwhile is kept, even in the same record. Where both changed one value, the
/// later save wins. A merged record is stored as its implementation writes what it reads of it. Damage to the file is
/// told once through an alert; so is what stood at the lock's name and was set aside, and a save that went on without
/// the lock. Other problems are warnings on standard error.
class PreferenceStore {
 public:
  /// Reads the file into the boss. Without one, or with a damaged one, the defaults stand. A file that exists but
  /// cannot be read is left alone: the defaults stand and nothing is saved over it.
  PreferenceStore(Ref<IKvUnknown> preferences, std::string path);

  /// Writes what is still unsaved.
  ~PreferenceStore();

  /// Saves a moment later, so that a burst of changes is written once.
  void NoteChange();

 private:
  using Records = std::map<ImplementationID, std::string>;

  enum class Found { kNothing, kSound, kDamaged, kUnreadable };

  void Load();
  void Save();

  /// What the file holds now, converted to the current format; `file` is untouched unless it is sound.
  Found ReadFile(PreferenceFile& file) const;

  /// Call it under the lock, once the file is known to be damaged. Tells the user the first time. What cannot be set
  /// aside is kept: nothing is saved over it.
  void SetAside();

  /// Tells the user, the first time, what was set aside from the lock's name, or that a save goes on without it.
  class StoreLock;
  void NoteLock(const StoreLock& lock);

  /// The record `theirs`, as the file holds it now, with what this store changed from `base` to `mine`.
  std::string Merge(ImplementationID id, const std::string& base, const std::string& mine,
                    const std::string& theirs) const;

  /// What the boss's persistent implementations write now.
  Records Snapshot() const;

  Ref<IKvUnknown> preferences_;
  std::string path_;
  PreferenceFile file_;  ///< As last read or written. Also holds the records of plug-ins that are not loaded.
  Records unchanged_;    ///< What the boss wrote when the file was last read or written.
  Timer saveTimer_;
  bool unsaved_ = false;
  bool keepFile_ = false;
  bool toldDamage_ = false;
  bool toldLock_ = false;
};
