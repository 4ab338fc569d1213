#include "folvane/object/preference_store.h"

#include <fmt/core.h>

#include "folvane/object/boss.h"
#include "folvane/object/record_merge.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"
#include "folvane/ui/window.h"
#include "os/file_lock.h"
#include "os/file_system.h"

namespace {

constexpr std::chrono::milliseconds kSaveDelay{250};

/// Another instance holds the lock while it reads and writes a small file. Far longer means it is stuck, and then
/// saving without the lock, and telling so, is better than not saving.
constexpr std::chrono::seconds kLockWait{5};

/// Thousands of records take a few kilobytes; a longer file is damaged.
constexpr std::uint64_t kLargestFile = 8 << 20;

const StringTable kStrings{
    {"PreferencesSetAsideAlert",
     "The preferences file ^1 was damaged, so the preferences it held are not in use. It is kept as ^2, and new "
     "preferences are saved in its place.",
     "設定ファイル ^1 が壊れていたため、その設定は使われていません。ファイルは ^2 として残してあり、"
     "新しい設定はその場所に保存されます。"},
    {"PreferencesDamagedAlert",
     "The preferences file ^1 is damaged, so the preferences it held are not in use, and it could not be set aside "
     "(^2). Changes to preferences are not saved until it is moved away and Folvane is started again.",
     "設定ファイル ^1 が壊れていて、別名で残すこともできなかったため (^2)、その設定は使われていません。"
     "このファイルを移動して Folvane を起動し直すまで、設定の変更は保存されません。"},
    {"PreferencesLockSetAsideAlert",
     "What stood at ^1, the lock that keeps two Folvanes from saving their preferences at the same moment, could not "
     "be locked. It is kept as ^2, and the preferences are saved as before.",
     "2 つの Folvane が同時に設定を保存しないためのロック ^1 にあったものは、ロックできませんでした。"
     "それは ^2 として残してあり、設定はこれまでどおり保存されます。"},
    {"PreferencesLockInTheWayAlert",
     "The preferences are saved without their lock, because ^1 can be neither locked nor set aside (^2), so what "
     "another Folvane on this data folder saves at the same moment may be lost. Move or remove ^1, then start "
     "Folvane again.",
     "^1 をロックすることも別名で残すこともできないため (^2)、設定はロックなしで保存されます。このデータフォルダー"
     "の別の Folvane が同時に保存した内容は失われることがあります。^1 を移動または削除してから、Folvane "
     "を起動し直してください。"},
    {"PreferencesLockHeldAlert",
     "Another Folvane on this data folder held the lock ^1 for ^2 seconds, so the preferences were saved without it, "
     "and what the other one saves may be lost. Quit it, or end it if it does not respond.",
     "このデータフォルダーの別の Folvane がロック ^1 を ^2 秒間保持したままのため、設定はロックなしで保存されました。"
     "その Folvane が保存する内容は失われることがあります。それを終了するか、応答しない場合は強制終了してください。"},
};

/// Calls `visit(id, transfer)` for each persistent implementation; `transfer(stream)` runs its read/write hook.
template <class Visit>
void ForEachPersistent(const IKvUnknown& boss, Visit visit) {
  for (const BossEntry& entry : boss.GetBoss().Entries()) {
    const FactoryFunctions* factory = object_model::FindFactory(entry.implementation);
    if (!factory || !factory->readWrite) continue;
    visit(entry.implementation, [&](IKvStream& stream) {
      if (const Ref object = Query<IKvUnknown>(boss, entry.iid)) factory->readWrite(object.Get(), stream);
    });
  }
}

/// An object of the record's own implementation beside the boss's, so that reading a record into it leaves the boss's
/// as it is. Without a read/write hook, or when memory runs out, it has none and reads nothing.
struct Scratch {
  Scratch(IKvUnknown& boss, ImplementationID id) : factory(object_model::FindFactory(id)) {
    if (factory && factory->readWrite) object = factory->create(&boss);
  }
  ~Scratch() {
    if (object) factory->destroy(object);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  /// None when the bytes do not read as a record of this implementation.
  std::optional<RecordFields> Read(const std::string& bytes) const {
    if (!object) return std::nullopt;
    return RecordFields::Read(bytes, [&](IKvStream& stream) { factory->readWrite(object, stream); });
  }

  std::string Write() const {
    auto stream = IKvStream::Writing();
    factory->readWrite(object, stream);
    return stream.Bytes();
  }

  /// The record as the implementation writes what it reads of it: within the limits and in the order that its writer
  /// keeps. None when it does not read.
  static std::optional<std::string> AsWritten(IKvUnknown& boss, ImplementationID id, const std::string& bytes) {
    const Scratch scratch(boss, id);
    if (!scratch.Read(bytes)) return std::nullopt;
    return scratch.Write();
  }

  const FactoryFunctions* factory;
  IKvUnknown* object = nullptr;
};

void ConvertRecords(IConversionProvider& provider, std::int32_t conversion, PreferenceFile& file) {
  for (auto& [id, bytes] : std::exchange(file.records, {})) {
    if (!provider.ShouldConvertImplementation(id, kSessionPreferencesBoss, conversion)) {
      file.records.emplace(id, std::move(bytes));
      continue;
    }
    auto in = IKvStream::Reading(bytes);
    auto out = IKvStream::Writing();
    const auto newID = provider.ConvertImplementation(id, kSessionPreferencesBoss, conversion, bytes.size(), in, out);
    if (!in.HasFailed()) file.records[newID] = out.Bytes();
  }
}

void Convert(PreferenceFile& file) {
  for (const auto& provider : QueryProviders<IConversionProvider>(IConversionProvider::kService)) {
    for (std::int32_t i = 0; i < provider->CountConversions(); ++i) {
      FormatVersion from, to;
      provider->GetNthConversion(i, from, to);
      if (file.format >= from.major && file.format < to.major) ConvertRecords(*provider, i, file);
    }
  }
  file.format = PreferenceFile::kCurrentFormat;
}

}  // namespace

/// Held from reading the file to writing it or setting it aside, so that no other instance's save falls between.
/// What stands at the lock's name and cannot be locked is set aside first.
class PreferenceStore::StoreLock {
 public:
  explicit StoreLock(const std::string& path) : path_(path + ".lock") {
    if (Take() || !error_) return;
    if (const auto error = os::FileLock::SetAsideObstacle(path_, &setAside_)) {
      error_ = error;
      return;
    }
    Take();
  }

  bool IsHeld() const { return held_; }
  const std::string& Path() const { return path_; }
  /// Where what stood at the lock's name is kept; empty when nothing was set aside.
  const std::string& SetAside() const { return setAside_; }
  /// Why the lock is not held: no error when another instance held it for all of `kLockWait`.
  std::error_code Error() const { return error_; }

 private:
  bool Take() {
    lock_.emplace(path_);
    held_ = lock_->Lock(kLockWait);
    error_ = held_ ? std::error_code() : lock_->Error();
    return held_;
  }

  std::string path_;
  std::optional<os::FileLock> lock_;
  bool held_ = false;
  std::error_code error_;
  std::string setAside_;
};

PreferenceStore::PreferenceStore(Ref<IKvUnknown> preferences, std::string path)
    : preferences_(std::move(preferences)), path_(std::move(path)) {
  Load();
}

PreferenceStore::~PreferenceStore() {
  if (unsaved_) Save();
}

void PreferenceStore::NoteChange() {
  unsaved_ = true;
  if (!saveTimer_.IsRunning()) saveTimer_.StartOnce(kSaveDelay, [this] { Save(); });
}

PreferenceStore::Found PreferenceStore::ReadFile(PreferenceFile& file) const {
  if (!os::Exists(path_)) return Found::kNothing;
  if (os::IsDirectory(path_)) return Found::kDamaged;
  std::error_code readError;
  const std::optional<std::string> bytes = os::ReadFile(path_, kLargestFile, &readError);
  if (!bytes) {
    // A file too long for any, or a pipe or device, holds no preferences and is set aside, as a folder is, so that the
    // next save has its place. What could not be read for another reason may still be sound, or the user's.
    const bool damaged = readError == std::errc::file_too_large || readError == os::FileError::kNotRegularFile;
    return damaged ? Found::kDamaged : Found::kUnreadable;
  }
  auto stored = PreferenceFile::Parse(*bytes);
  if (!stored) return Found::kDamaged;
  file = *std::move(stored);
  Convert(file);
  return Found::kSound;
}

void PreferenceStore::SetAside() {
  // Setting it aside keeps it for whoever wants to look, beside what earlier damage left, and the next start is quiet.
  std::string aside;
  const auto error = os::SetAside(path_, &aside);
  if (error) {
    // Saving over it would lose what it holds, which may be worth looking at.
    fmt::print(stderr, "warning: cannot set {} aside: {}; preferences will not be saved\n", path_, error.message());
    keepFile_ = true;
  }
  if (std::exchange(toldDamage_, true)) return;
  const KvString message = error ? "PreferencesDamagedAlert"_key.With({path_, error.message()})
                                 : "PreferencesSetAsideAlert"_key.With({path_, aside});
  // Once the start or the change is over, because an alert runs the event loop.
  RunLater([message] { CAlert::ErrorAlert(message); });
}

void PreferenceStore::NoteLock(const StoreLock& lock) {
  const std::error_code error = lock.Error();
  if (!lock.IsHeld()) {
    const std::string why = error ? error.message() : "another instance holds it";
    fmt::print(stderr, "warning: cannot lock {}: {}; going on without\n", path_, why);
  }
  // Nothing to tell; or the folder's own alert tells of a folder that cannot be written and of a full disk, where no
  // save gets through either.
  if ((lock.IsHeld() && lock.SetAside().empty()) || os::MeansNotWritable(error) || os::MeansDiskFull(error)) return;
  if (std::exchange(toldLock_, true)) return;
  KvString message;
  if (lock.IsHeld()) {
    message = "PreferencesLockSetAsideAlert"_key.With({lock.Path(), lock.SetAside()});
  } else if (error) {
    message = "PreferencesLockInTheWayAlert"_key.With({lock.Path(), error.message()});
  } else {
    message = "PreferencesLockHeldAlert"_key.With({lock.Path(), std::to_string(kLockWait.count())});
  }
  RunLater([message] { CAlert::ErrorAlert(message); });
}

std::string PreferenceStore::Merge(ImplementationID id, const std::string& base, const std::string& mine,
                                   const std::string& theirs) const {
  if (theirs == base) return mine;
  // What the file holds beyond what its reader keeps, as a list longer than it takes, is nobody's change.
  const std::optional<std::string> stored = Scratch::AsWritten(*preferences_, id, theirs);
  if (stored == base) return mine;
  const Scratch scratch(*preferences_, id);
  const auto baseFields = scratch.Read(base);
  const auto mineFields = scratch.Read(mine);
  const auto theirFields = stored ? scratch.Read(*stored) : std::nullopt;
  std::optional<std::string> merged;
  if (baseFields && mineFields && theirFields) merged = MergeRecord(*baseFields, *mineFields, *theirFields);
  // Stored as its writer would store it: the recent fonts within their number, the favourites in their order.
  if (merged) merged = Scratch::AsWritten(*preferences_, id, *merged);
  if (merged) return *std::move(merged);
  fmt::print(stderr, "warning: another instance stored record {:#x} of {} in another form; saving this one's\n",
             static_cast<std::uint32_t>(id), path_);
  return mine;
}

PreferenceStore::Records PreferenceStore::Snapshot() const {
  Records records;
  ForEachPersistent(*preferences_, [&](ImplementationID id, auto transfer) {
    auto stream = IKvStream::Writing();
    transfer(stream);
    records[id] = stream.Bytes();
  });
  return records;
}

void PreferenceStore::Load() {
  Found found = ReadFile(file_);
  if (found == Found::kDamaged) {
    const StoreLock lock(path_);
    NoteLock(lock);
    // Another instance may have saved a sound file in its place meanwhile.
    found = ReadFile(file_);
    if (found == Found::kDamaged) {
      fmt::print(stderr, "warning: {} is damaged; using the default preferences\n", path_);
      SetAside();
    }
  }
  if (found == Found::kUnreadable) {
    // What could not be read may still be sound, so it is neither set aside nor written over.
    fmt::print(stderr, "warning: cannot read {}; using the default preferences, which will not be saved\n", path_);
    keepFile_ = true;
    return;
  }
  ForEachPersistent(*preferences_, [&](ImplementationID id, auto transfer) {
    const auto record = file_.records.find(id);
    if (record == file_.records.end()) return;
    auto stream = IKvStream::Reading(record->second);
    transfer(stream);
  });
  unchanged_ = Snapshot();
}

void PreferenceStore::Save() {
  unsaved_ = false;
  if (keepFile_) return;
  const StoreLock lock(path_);
  NoteLock(lock);

  // The file as another instance may have left it; without one, this store's own copy.
  PreferenceFile merged = file_;
  switch (ReadFile(merged)) {
    case Found::kUnreadable:
      fmt::print(stderr, "warning: cannot read {} again, and saving over it could lose what it holds\n", path_);
      unsaved_ = true;
      return;
    case Found::kDamaged:
      fmt::print(stderr, "warning: {} has been damaged since it was read; saving this instance's preferences\n", path_);
      SetAside();
      if (keepFile_) return;
      break;
    case Found::kNothing:
    case Found::kSound: break;
  }
  const Records current = Snapshot();
  for (const auto& [id, bytes] : current) {
    const auto before = unchanged_.find(id);
    const auto stored = merged.records.find(id);
    if (stored == merged.records.end() || before == unchanged_.end()) {
      merged.records[id] = bytes;
    } else if (before->second != bytes) {
      stored->second = Merge(id, before->second, bytes, stored->second);
    }
  }

  const auto error = os::WriteFileAtomically(path_, merged.Serialize(), os::Durability::kSurvivesPowerLoss);
  if (error) {
    fmt::print(stderr, "warning: cannot save {}: {}\n", path_, error.message());
    unsaved_ = true;
    return;
  }
  file_ = std::move(merged);
  unchanged_ = current;
}
