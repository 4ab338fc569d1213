#pragma once

#include <optional>
#include <string>
#include <unordered_set>

// What lies in the sync service's two folders. A font's file there is named by its key, with or without the dot.
// The folders and their files are the sync service's: nothing here changes them. Any thread.
namespace vl {

class Font;

enum class SyncedFile {
  kNone,
  kFont,
  /// A file under the font's name that is not the font: no font that the engine reads, not of the size that the
  /// catalogue states, or another cloud font.
  kNotTheFont,
};

SyncedFile FindSyncedFile(const Font& font);

/// Whether the font's own file lies there.
inline bool IsFontInWendleFolders(const Font& font) { return FindSyncedFile(font) == SyncedFile::kFont; }

/// The keys of every file there, whatever the files hold; none when a folder cannot be listed.
std::optional<std::unordered_set<std::string>> ListWendleFontKeys();

/// The key that a file's name stands for.
inline std::string KeyOfFileName(const std::string& name) { return name.starts_with('.') ? name : "." + name; }

}  // namespace vl
