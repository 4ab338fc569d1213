/*
 * Looks up, lists, creates, renames, removes and atomically writes files and folders. Paths are
 * mostly resolved through `Place`, after which the system calls work on a folder descriptor and a
 * name, and a failed change is noted on its way to the caller. Beneath the data folder links are
 * not followed, and whatever stands where a folder or file belongs is moved to a `.damaged` name
 * rather than deleted. `WriteFileAtomically` builds on most of this: it fills a file out of sight,
 * syncs it if asked, and only then gives it the final name.
 */
#include "os/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <tuple>

#include "os/errors.h"
#include "os/place.h"
#include "os/process.h"

namespace os {
namespace {

WallTimePoint ToWallTime(const timespec& time) {
  return WallTimePoint(std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec));
}

// Keeps the slash, so that the root needs no case of its own: "/a/b" gives "/a/", "/b" gives "/"
// and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Takes a file that may have failed to open and returns that error, so callers need not check
// first. The sync comes before the file gets its final name, which would otherwise outlast a power
// cut without its bytes.
std::error_code Fill(File& file, const std::string& path, std::string_view bytes, Durability durability) {
  if (!file.IsOpen()) return file.OpenError();
  if (const auto error = file.Write(bytes)) return error;
  return durability == Durability::kSurvivesPowerLoss ? SyncToDisk(file.Descriptor(), path) : std::error_code();
}

/// A new name lives in its folder, which must reach the disk as well for the name to outlast a power cut. By then the
/// write has happened, so a failure here is only noted: an error would have the caller undo or redo it.
void SyncFolderOf(const std::string& path, Durability durability) {
  if (durability != Durability::kSurvivesPowerLoss) return;
  const std::string folder = FolderOf(path);
  // The name always ends in a slash, "." becoming "./", so hooks and records can tell a synced
  // folder from a file.
  const std::string name = folder.ends_with('/') ? folder : folder + "/";
  if (RefusedChange(name)) return;
  const auto [opened, error] = Place(folder).Open(O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::ignore = NoteWriteFailure(name, opened ? SyncToDisk(opened.Get(), name) : error);
}

/// The names of `folder` below `root`, or none when it does not lie below it.
std::optional<std::vector<std::string>> NamesBelow(const std::string& root, const std::string& folder) {
  // Trailing slashes go, and a root of "/" becomes empty and is refused. For the root "/d/", the
  // folder "/d/a/./b//" gives "a" and "b", while "/dx" and "/d/a/../b" give none.
  const std::string base = root.substr(0, root.find_last_not_of('/') + 1);
  if (base.empty() || !folder.starts_with(base + "/")) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t start = base.size() + 1; start <= folder.size();) {
    const std::size_t end = std::min(folder.find('/', start), folder.size());
    std::string name = folder.substr(start, end - start);
    if (name == "..") return std::nullopt;
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  // The root itself does not count as below the root.
  if (names.empty()) return std::nullopt;
  return names;
}

/// Without following a link.
std::optional<mode_t> TypeOf(const std::string& path) {
  const unsigned type = TypeAt(Place(path));
  return type == 0 ? std::nullopt : std::optional<mode_t>(type);
}

std::string Joined(std::string path, const std::vector<std::string>& names) {
  for (const std::string& name : names) path.append("/").append(name);
  return path;
}

/// Beneath the data folder a name is reached through no link, so one look at `folder` that finds a folder finds every
/// name on its way below `root` a folder too.
bool IsSeenFolderBeneathDataFolder(const std::string& root, const std::string& folder) {
  const std::string data = RoamingFolder();
  const std::string base = root.substr(0, root.find_last_not_of('/') + 1);
  // The shortcut holds only when the root is the data folder or lies beneath it. Under another
  // root a link may be on the way, so the callers look at each name in turn.
  const bool rootBeneath =
      (!data.empty() && base == data.substr(0, data.find_last_not_of('/') + 1)) || IsBeneathDataFolder(base);
  return rootBeneath && IsBeneathDataFolder(folder) && TypeOf(folder) == S_IFDIR;
}

// Links the open file through its entry in /proc, which is itself a link and so has to be
// followed. An existing target is refused, never replaced. That failure is not noted, because
// `WriteFileAtomically` then goes on with a temporary name.
std::error_code GiveName(const File& nameless, const std::string& path) {
  const std::string source = "/proc/self/fd/" + std::to_string(nameless.Descriptor());
  const Place place(path);
  if (place.Error()) return NoteWriteFailure(path, place.Error());
  return ErrorOf(linkat(AT_FDCWD, source.c_str(), place.Folder(), place.Name(), AT_SYMLINK_FOLLOW));
}

}  // namespace

Handle::~Handle() {
  if (*this) close(descriptor_);
}

std::optional<FileInfo> Inspect(const std::string& path) {
  struct stat status {};
  if (Place(path).Status(status, /*follow=*/true)) return std::nullopt;
  return FileInfo{.isDirectory = S_ISDIR(status.st_mode),
                  .isRegularFile = S_ISREG(status.st_mode),
                  .size = static_cast<std::uint64_t>(status.st_size),
                  .modified = ToWallTime(status.st_mtim),
                  .accessed = ToWallTime(status.st_atim)};
}

bool Exists(const std::string& path) { return Inspect(path).has_value(); }

// Looks at the name itself, so a link whose target is gone exists here, though not for `Exists`.
bool NameExists(const std::string& path) { return TypeOf(path).has_value(); }

bool IsDirectory(const std::string& path) { return Inspect(path).value_or(FileInfo()).isDirectory; }

std::optional<std::vector<std::string>> ListDirectory(const std::string& path, std::error_code* error) {
  const auto fail = [&](std::error_code why) {
    why = NoteReadFailure(path, why);
    if (error) *error = why;
    return std::nullopt;
  };
  if (const auto refused = RefusedRead(path)) return fail(refused);
  auto [opened, openError] = Place(path).Open(O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (!opened) {
    // A link in the way is reported as no directory, so callers meet the same error as for a file
    // in that place.
    return fail(openError == std::errc::too_many_symbolic_link_levels ? std::make_error_code(std::errc::not_a_directory)
                                                                      : openError);
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(fdopendir(opened.Get()), closedir);
  if (!folder) return fail(LastError());
  // The stream owns the descriptor only once `fdopendir` has succeeded. Released earlier, it would
  // leak on failure; kept any longer, it would be closed twice.
  std::ignore = opened.Release();
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::error_code CreateDirectories(const std::string& path) {
  // A folder that is already there needs no change, so no injected fault is asked about it.
  if (IsDirectory(path)) return {};
  // Beneath the data folder an obstacle on the way is set aside. Elsewhere it makes the call fail
  // and stays where it is.
  if (IsBeneathDataFolder(path)) {
    const std::string root = RoamingFolder();
    if (const auto error = CreateDirectories(root)) return error;
    return CreateDirectoriesWithin(root, path);
  }
  if (const auto refused = RefusedChange(path)) return refused;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return NoteWriteFailure(path, error);
}

bool IsFolderWithin(const std::string& root, const std::string& folder) {
  const auto names = NamesBelow(root, folder);
  if (!names) return false;
  std::string path = root.substr(0, root.find_last_not_of('/') + 1);
  if (IsSeenFolderBeneathDataFolder(root, Joined(path, *names))) return true;
  for (const std::string& name : *names) {
    path.append("/").append(name);
    // A link to a folder has the type of a link and fails here, wherever it leads.
    if (TypeOf(path) != S_IFDIR) return false;
  }
  return true;
}

// Makes the names below `root` one after another; `root` itself has to exist. On an error the
// folders made so far stay, and `setAside` holds what was moved until then.
std::error_code CreateDirectoriesWithin(const std::string& root, const std::string& folder,
                                        std::vector<std::string>* setAside) {
  const auto names = NamesBelow(root, folder);
  if (!names) return std::make_error_code(std::errc::invalid_argument);
  std::string path = root.substr(0, root.find_last_not_of('/') + 1);
  if (IsSeenFolderBeneathDataFolder(root, Joined(path, *names))) return {};
  for (const std::string& name : *names) {
    path.append("/").append(name);
    const auto type = TypeOf(path);
    if (type == S_IFDIR) continue;
    if (type) {
      std::string aside;
      if (const auto error = SetAsideObstacle(path, &aside)) return error;
      if (setAside) setAside->push_back(std::move(aside));
    }
    // Another process may have made it meanwhile, which is as good.
    const Place place(path);
    const auto error = place.Error() ? NoteWriteFailure(path, place.Error())
                                     : Change(path, [&] { return mkdirat(place.Folder(), place.Name(), 0777); });
    // "Exists" is excused only if a folder is there now. If another process put a file there, the
    // error goes to the caller.
    if (error && (error != std::errc::file_exists || TypeOf(path) != S_IFDIR)) return error;
  }
  return {};
}

// Tries "x.damaged", then "x.damaged-2" up to "x.damaged-100". This relies on `Rename` refusing a
// taken name, so earlier remains are not overwritten. Any other error ends the search at once, and
// `newPath` is written only on success.
std::error_code SetAside(const std::string& path, std::string* newPath) {
  constexpr int kNamesTried = 100;
  std::error_code error;
  for (int number = 1; number <= kNamesTried; ++number) {
    const std::string name = path + ".damaged" + (number == 1 ? "" : "-" + std::to_string(number));
    error = Rename(path, name);
    if (error == std::errc::file_exists || error == std::errc::directory_not_empty) continue;
    if (!error && newPath) *newPath = name;
    return error;
  }
  return error;
}

std::error_code SetAsideObstacle(const std::string& path, std::string* newPath) {
  std::string aside;
  const std::error_code error = SetAside(path, &aside);
  if (!error) NoteSetAside(path, aside);
  // Unlike in `SetAside`, a failure empties `newPath`.
  if (newPath) *newPath = aside;
  return error;
}

std::error_code RemoveFile(const std::string& path) {
  const Place place(path);
  if (place.Error()) return NoteWriteFailure(path, place.Error());
  return Change(path, [&] { return unlinkat(place.Folder(), place.Name(), 0); });
}

std::error_code RemoveTree(const std::string& path) {
  // With a trailing separator the system would look through a link.
  const std::string name = path.substr(0, path.find_last_not_of('/') + 1);
  // "/a/b//" has become "/a/b" by now. A path of slashes alone has become empty, so the root of
  // the file system is refused.
  if (name.empty()) return std::make_error_code(std::errc::invalid_argument);
  if (const auto refused = RefusedChange(name)) return refused;
  const Place place(name);
  if (place.Error()) return NoteWriteFailure(name, place.Error());
  std::error_code error;
  // `remove_all` answers 0 without an error when nothing was there, which is turned into an error
  // here. On a failure it answers its largest value, so that case goes on to be noted.
  if (std::filesystem::remove_all(place.Path(), error) == 0 && !error)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  return NoteWriteFailure(name, error);
}

std::error_code Rename(const std::string& from, const std::string& to) {
  const Place source(from);
  const Place target(to);
  if (source.Error() || target.Error()) return NoteWriteFailure(to, source.Error() ? source.Error() : target.Error());
  const auto error = Change(
      to, [&] { return renameat2(source.Folder(), source.Name(), target.Folder(), target.Name(), RENAME_NOREPLACE); });
  if (error != std::errc::invalid_argument) return error;

  // This file system does not know the flag. A new link refuses an existing target just as well.
  if (const auto linkError =
          Change(to, [&] { return linkat(source.Folder(), source.Name(), target.Folder(), target.Name(), 0); }))
    return linkError;
  // The old name goes last, so the file has a name at every moment. A folder does not get this
  // far, since it cannot be hard linked.
  return RemoveFile(from);
}

// Replaces an existing file in one step: whoever opens `to` finds either the old file or the new
// one. A folder at `to` refuses a file with `is_a_directory`, which `WriteFileAtomically` looks
// for.
std::error_code Replace(const std::string& from, const std::string& to) {
  const Place source(from);
  const Place target(to);
  if (source.Error() || target.Error()) return NoteWriteFailure(to, source.Error() ? source.Error() : target.Error());
  return Change(to, [&] { return renameat(source.Folder(), source.Name(), target.Folder(), target.Name()); });
}

std::error_code SetModifiedTime(const std::string& path, WallTimePoint time) {
  // Rounds down, not towards zero, because the nanoseconds must not be negative. A quarter of a
  // second before 1970 becomes -1 seconds and 750,000,000 nanoseconds.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const timespec times[] = {{.tv_nsec = UTIME_OMIT},
                            {.tv_sec = seconds.time_since_epoch().count(), .tv_nsec = (time - seconds).count()}};
  const Place place(path);
  if (place.Error()) return NoteWriteFailure(path, place.Error());
  const int flags = place.IsBeneathDataFolder() ? AT_SYMLINK_NOFOLLOW : 0;
  return Change(path, [&] { return utimensat(place.Folder(), place.Name(), times, flags); });
}

std::optional<std::string> ReadFile(const std::string& path, std::uint64_t limit, std::error_code* error) {
  const File file(path, File::Mode::kRead);
  if (!file.IsOpen()) {
    if (error) *error = file.OpenError();
    return std::nullopt;
  }
  return file.ReadAll(limit, error);
}

std::error_code WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  if (const auto refused = RefusedChange(path)) return refused;
  // The temporary file stands beside its target because a rename cannot cross file systems. The
  // fresh identifier keeps two writers of one path from sharing it.
  const std::string temporary = path + "." + NewGuid() + ".tmp";

  // A file without a name leaves nothing behind when the process is killed. Where that cannot be made, or named, the
  // named file below reports why.
  std::error_code error = std::make_error_code(std::errc::not_supported);
  // Beneath the data folder a link in the place of the folder is not followed, which would have the file made where
  // it leads.
  if (File file(path, Place(FolderOf(path)).Open(O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666).first); file.IsOpen()) {
    error = Fill(file, path, bytes, durability);
    // No second attempt follows a failed write or sync, and there is no name to clean up: the file
    // vanishes when it is closed.
    if (error) return error;
    // Succeeds only while `path` is free. If it is taken, the filled file gets the temporary name
    // instead and replaces the old one below.
    if (!GiveName(file, path)) {
      SyncFolderOf(path, durability);
      return {};
    }
    error = GiveName(file, temporary);
  }
  // Reached with an error when the nameless file could not be opened or could not be given the
  // temporary name. The bytes are then written again, from the start.
  if (error) {
    File file(temporary, File::Mode::kWrite);
    error = Fill(file, path, bytes, durability);
  }
  if (!error) error = Replace(temporary, path);
  // A folder where the file belongs would refuse it at every write.
  if (error == std::errc::is_a_directory && IsBeneathDataFolder(path) && !SetAsideObstacle(path))
    error = Replace(temporary, path);
  if (error) {
    std::ignore = RemoveFile(temporary);  // the first error is the one to report
    return error;
  }
  SyncFolderOf(path, durability);
  return {};
}

}  // namespace os
