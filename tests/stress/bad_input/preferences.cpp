// The stored preferences. No mutation gets past the checksum, so the input is also tried behind it: as the file's
// body, and as every record.

#include <zlib.h>

#include "folvane/fontmenu/filter_manager.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/host_session.h"
#include "folvane/object/observer.h"
#include "folvane/object/stream.h"
#include "fontmenu/font_menu_utils.h"
#include "os/file_system.h"
#include "plugin/ids.h"
#include "targets.h"

namespace bad_input {
namespace {

// Loads damaged preference files into a live host session and checks that the session can still
// build its font menu and save. The constructor keeps defaults_, a sound file that serves both as
// the starting state and as the mould for forged files. Feed tries the raw input, then the input
// behind a valid checksum, then the input as the content of each record. Load and Saved each work
// through a short-lived PreferenceStore on the same path.
class PreferencesTarget final : public Target {
 public:
  PreferencesTarget() {
    session_.LoadPlugIn(HostSession::OpenPlugIn(test::BuiltFile("libcharpanel.so")), kCharPanelPluginID);
    defaults_ = Saved();
  }

 private:
  void Feed(const std::string& input) override {
    for (const std::string& file : {input, AsBody(input), AsEveryRecord(input)}) {
      // Whatever the file leaves unset then comes from the defaults and not from the file tried
      // before.
      Load(defaults_);
      Load(file);
      const PreviewSize size = GetFontMenuPrefs().previewSize;
      Require(size >= PreviewSize::kSmall && size <= PreviewSize::kLarge, "the preview size is one that exists");
      BuildFontMenu();

      const std::string saved = Saved();
      Require(PreferenceFile::Parse(saved).has_value(), "what is saved is sound");
      // Going back to the defaults first makes the comparison count: otherwise the second save
      // would match even if loading had no effect.
      Load(defaults_);
      Load(saved);
      Require(Saved() == saved, "what is saved comes back the same");
    }
  }

  std::string AsBody(std::string body) const {
    std::string signature;
    // The signature is the first field of a sound file, so it is read from there. The checksum
    // computed next covers the body alone.
    IKvStream::Reading(defaults_).XferBytes(signature);
    auto checksum = static_cast<std::int32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    auto file = IKvStream::Writing();
    file.XferBytes(signature);
    file.XferInt32(checksum);
    file.XferBytes(body);
    return file.Bytes();
  }

  std::string AsEveryRecord(const std::string& record) const {
    PreferenceFile file = PreferenceFile::Parse(defaults_).value();
    for (auto& entry : file.records) entry.second = record;
    return file.Serialize();
  }

  void Load(const std::string& file) const {
    test::WriteFile(path_, file);
    // Constructing the store is what reads the file, so nothing more is called on it.
    const PreferenceStore store(Query<IKvUnknown>(GetSessionPreferences(), ISubject::kIID), path_);
  }

  std::string Saved() const {
    // The store reads its file when constructed, so an old file left here would overwrite the very
    // values that are to be saved.
    os::RemoveFile(path_);
    // The temporary store ends with this statement, and the file must be complete by then because
    // the next line reads it.
    PreferenceStore(Query<IKvUnknown>(GetSessionPreferences(), ISubject::kIID), path_).NoteChange();
    return test::Contents(path_);
  }

  /// The font menu is what uses the recent fonts, the favourites and the active filters.
  static void BuildFontMenu() {
    const Ref menu = CreateBoss(kFontMenuBoss);
    const Ref filters = Query<IFontFilterManager>(menu);
    filters->ApplyFilters();
    filters->GetFilterLabel(filters->GetActiveClassification());
    event_loop::RunDueWork();
  }

  HostSession session_{DataFolder()};
  const std::string path_ = DataFolder() + "/Preferences";
  std::string defaults_;
};

}  // namespace

std::unique_ptr<Target> MakePreferencesTarget() { return std::make_unique<PreferencesTarget>(); }

}  // namespace bad_input
