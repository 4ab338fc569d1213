#include "folvane/object/preference_store.h"

#include <fmt/core.h>

#include "folvane/object/boss.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"
#include "os/file_system.h"

namespace {

constexpr std::chrono::milliseconds kSaveDelay{250};

/// Thousands of records take a few kilobytes; a longer file is damaged.
constexpr std::uint64_t kLargestFile = 8 << 20;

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

}  // namespace

PreferenceStore::PreferenceStore(Ref<IKvUnknown> preferences, std::string path)
    : preferences_(std::move(preferences)), path_(std::move(path)) {
  if (os::Exists(path_)) Load();
}

PreferenceStore::~PreferenceStore() {
  if (unsaved_) Save();
}

void PreferenceStore::NoteChange() {
  unsaved_ = true;
  if (!saveTimer_.IsRunning()) saveTimer_.StartOnce(kSaveDelay, [this] { Save(); });
}

void PreferenceStore::Load() {
  std::error_code readError;
  const std::optional<std::string> bytes = os::ReadFile(path_, kLargestFile, &readError);
  // Something that is no file (a folder, a pipe) is refused and left alone; a file too long for any is damaged.
  if (!bytes && readError != std::errc::file_too_large) {
    // What could not be read may still be sound, so it is neither set aside nor written over.
    fmt::print(stderr, "warning: cannot read {}; using the default preferences, which will not be saved\n", path_);
    keepFile_ = true;
    return;
  }
  auto stored = bytes ? PreferenceFile::Parse(*bytes) : std::nullopt;
  if (!stored) {
    fmt::print(stderr, "warning: {} is damaged; using the default preferences\n", path_);
    // Setting it aside keeps it for whoever wants to look, and the next start is quiet.
    if (const auto error = os::Replace(path_, path_ + ".damaged"))
      fmt::print(stderr, "warning: cannot set {} aside: {}\n", path_, error.message());
    return;
  }
  file_ = *std::move(stored);
  Convert();
  ForEachPersistent(*preferences_, [&](ImplementationID id, auto transfer) {
    const auto record = file_.records.find(id);
    if (record == file_.records.end()) return;
    auto stream = IKvStream::Reading(record->second);
    transfer(stream);
  });
}

void PreferenceStore::Convert() {
  for (const auto& provider : QueryProviders<IConversionProvider>(IConversionProvider::kService)) {
    for (std::int32_t i = 0; i < provider->CountConversions(); ++i) {
      FormatVersion from, to;
      provider->GetNthConversion(i, from, to);
      if (file_.format >= from.major && file_.format < to.major) ConvertRecords(*provider, i, file_);
    }
  }
  file_.format = PreferenceFile::kCurrentFormat;
}

void PreferenceStore::Save() {
  unsaved_ = false;
  if (keepFile_) return;
  ForEachPersistent(*preferences_, [&](ImplementationID id, auto transfer) {
    auto stream = IKvStream::Writing();
    transfer(stream);
    file_.records[id] = stream.Bytes();
  });
  const auto error = os::WriteFileAtomically(path_, file_.Serialize(), os::Durability::kSurvivesPowerLoss);
  if (error) fmt::print(stderr, "warning: cannot save {}: {}\n", path_, error.message());
  unsaved_ = static_cast<bool>(error);
}
