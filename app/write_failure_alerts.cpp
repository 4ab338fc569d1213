/*
 * Turns reports from the `os` layer about files that cannot be written, read or kept in place into
 * alerts for the user. The two classes register handlers when constructed and remove them when
 * destroyed, so their lifetimes bound the time in which reports are heard. The handlers do not
 * open an alert themselves but leave that to `RunLater`, so the file operation that reports is not
 * held up by a dialog. Things set aside are collected in a shared list under a mutex, so that
 * several of them end up in one alert.
 */
#include "app/write_failure_alerts.h"

#include <mutex>
#include <system_error>
#include <vector>

#include "folvane/object/string.h"
#include "folvane/object/timer.h"
#include "folvane/ui/window.h"
#include "os/controls.h"
#include "os/process.h"

namespace {

// Each entry holds a key, the English text and the Japanese one. "^1" and "^2" are filled in from
// the list given to `With`, in that order, so both languages must use them with the same meaning.
const StringTable kStrings{
    {"DiskFullAlert",
     "The disk that holds ^1 is full, so fonts and settings cannot be saved. Free some space on it, then start "
     "Folvane again.",
     "^1 のディスクがいっぱいのため、フォントと設定を保存できません。空き容量を確保してから、Folvane "
     "を起動し直してください。"},
    {"NotWritableAlert",
     "Folvane cannot write to ^1, so fonts and settings cannot be saved: cloud fonts cannot be browsed or activated, "
     "and changes to the preferences are lost when Folvane quits. Make the folder writable, or choose another data "
     "folder, then start Folvane again.",
     "^1 "
     "に書き込めないため、フォントと設定を保存できません。クラウドフォントの閲覧とアクティベートはできず、環境設定の変"
     "更は"
     "Folvane の終了時に失われます。フォルダーを書き込み可能にするか、別のデータフォルダーを選んでから、Folvane "
     "を起動し直してください。"},
    {"PathTooLongAlert",
     "The path of the data folder ^1 is too long for the system, so fonts and settings cannot be saved in it. "
     "Choose a data folder with a shorter path, then start Folvane again.",
     "データフォルダー ^1 "
     "のパスがシステムには長すぎるため、フォントと設定を保存できません。パスの短いデータフォルダーを"
     "選んでから、Folvane を起動し直してください。"},
    {"NotReadableAlert",
     "Folvane may not read ^1, so it leaves it as it is and goes on without what it holds. Give yourself permission "
     "to read it, then start Folvane again.",
     "^1 を読み取る権限がないため、Folvane はそれをそのままにして、その内容を使わずに続けます。読み取りの権限を"
     "付与してから、Folvane を起動し直してください。"},
    {"SetAsideAlert",
     "Folvane found something of another kind at ^1: a link, a file where a folder belongs, a folder where a file "
     "belongs, or a pipe. It is kept, unchanged, as ^2, and Folvane keeps its own in that place from now on.",
     "^1 に種類の異なるもの (リンク、フォルダーの場所にあるファイル、ファイルの場所にあるフォルダー、パイプ) が"
     "ありました。それは変更せずに ^2 として残し、今後はその場所に Folvane 自身のものを置きます。"},
    {"SetAsideManyAlert",
     "Folvane found something of another kind at ^1 and at ^2 more places: links, files where folders belong, folders "
     "where files belong, or pipes. Each is kept, unchanged, under its name with \".damaged\" added, and Folvane "
     "keeps its own in those places from now on.",
     "^1 ほか ^2 か所に種類の異なるもの (リンク、フォルダーの場所にあるファイル、ファイルの場所にあるフォルダー、"
     "パイプ) がありました。それぞれ変更せずに名前に \".damaged\" を付けて残し、今後はその場所に Folvane "
     "自身のものを置きます。"}};

/// The start and the end of a long path, which would otherwise push the alert's button off the screen.
std::string Shortened(const std::string& path) {
  constexpr std::size_t kKept = 48;
  // Lengths are in bytes. A path of up to 97 stays whole; one of 200 keeps its first and last 48
  // with an ellipsis between them.
  if (path.size() <= 2 * kKept + 1) return path;
  const auto isContinuation = [&](std::size_t at) { return (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80; };
  // A cut must not fall inside a UTF-8 character, so it moves off continuation bytes, backwards
  // for the head and forwards for the tail. If a character takes up bytes 47 to 49, the head ends
  // at 47 and the character is left out entirely.
  std::size_t headEnd = kKept;
  while (headEnd > 0 && isContinuation(headEnd)) --headEnd;
  std::size_t tailStart = path.size() - kKept;
  while (tailStart < path.size() && isContinuation(tailStart)) ++tailStart;
  return path.substr(0, headEnd) + "…" + path.substr(tailStart);
}

/// What the user is told when the data folder cannot be written: what went wrong, what it costs and what to do.
KvString NotWritableMessage(const std::string& dataFolder, const std::error_code& error) {
  // Only a path that is too long has advice of its own; every other error gets the general message
  // about a folder that is not writable.
  const KvString key = error == std::errc::filename_too_long ? "PathTooLongAlert"_key : "NotWritableAlert"_key;
  return key.With({KvString(Shortened(dataFolder))});
}

/// What has been set aside since the last alert that told of it.
std::mutex setAsideMutex;
// Pairs of the original path and the one it was set aside as, guarded by `setAsideMutex`. While
// handlers are registered, a list that is not empty means that `TellSetAside` has been asked for.
std::vector<std::pair<std::string, std::string>> setAside;

/// One alert tells of everything set aside before it opens.
void TellSetAside() {
  std::vector<std::pair<std::string, std::string>> told;
  {
    const std::scoped_lock lock(setAsideMutex);
    // Swapping empties the shared list and frees the lock before the alert opens, so new reports
    // need not wait for the user. The next report finds the list empty and asks for another alert.
    told.swap(setAside);
  }
  // The list can be empty if `SetAsideAlerts` was destroyed between the request and this call.
  if (told.empty()) return;
  const auto& [path, aside] = told.front();
  // A single item is told with both its paths. With three, the alert names the first path and
  // counts "2" more.
  CAlert::ErrorAlert(
      told.size() == 1
          ? "SetAsideAlert"_key.With({KvString(Shortened(path)), KvString(Shortened(aside))})
          : "SetAsideManyAlert"_key.With({KvString(Shortened(path)), KvString(std::to_string(told.size() - 1))}));
}

}  // namespace

// Once a run, since every later write fails the same way.
WriteFailureAlerts::WriteFailureAlerts(const std::string& dataFolder) {
  // The folder is captured by value, in the handler and again in the delayed call, because both
  // can run after the constructor's argument is gone.
  os::OnDiskFull([dataFolder](const std::string&) {
    RunLater([dataFolder] { CAlert::ErrorAlert("DiskFullAlert"_key.With({KvString(Shortened(dataFolder))})); });
  });
  // The system names the folder as the host made it, whatever way it was given.
  os::OnFolderNotWritable(os::RoamingFolder(), [dataFolder](const std::string&, const std::error_code& error) {
    // The message is made at once, while the error is at hand, and the delayed call carries only
    // the finished text.
    RunLater([message = NotWritableMessage(dataFolder, error)] { CAlert::ErrorAlert(message); });
  });
  // This alert names the path that could not be read, not the data folder as a whole.
  os::OnNotReadable(os::RoamingFolder(), [](const std::string& path) {
    RunLater([path] { CAlert::ErrorAlert("NotReadableAlert"_key.With({KvString(Shortened(path))})); });
  });
}

// Empty handlers replace the registered ones. Alerts already queued hold copies of what they need
// and do not depend on this object.
WriteFailureAlerts::~WriteFailureAlerts() {
  os::OnDiskFull({});
  os::OnFolderNotWritable({}, {});
  os::OnNotReadable({}, {});
}

SetAsideAlerts::SetAsideAlerts() {
  os::OnSetAside([](const std::string& path, const std::string& aside) {
    // Only the report that finds the list empty asks for an alert; later ones join the list until
    // it is told. Three reports in a row thus lead to one alert.
    bool first = false;
    {
      const std::scoped_lock lock(setAsideMutex);
      first = setAside.empty();
      setAside.emplace_back(path, aside);
    }
    if (first) RunLater(TellSetAside);
  });
}

SetAsideAlerts::~SetAsideAlerts() {
  // The handler goes first, so that it does not refill the list after it is cleared. An alert
  // still queued then finds nothing to tell and does not open.
  os::OnSetAside({});
  const std::scoped_lock lock(setAsideMutex);
  setAside.clear();
}
