#pragma once

#include <string>
#include <unordered_set>

// What lies in the sync service's two folders. A font's file there is named by its key, with or without the dot.
// Any thread.
namespace vl {

bool IsFontInWendleFolders(const std::string& key);

std::unordered_set<std::string> ListWendleFontKeys();

/// The key that a file's name stands for.
inline std::string KeyOfFileName(const std::string& name) { return name.starts_with('.') ? name : "." + name; }

}  // namespace vl
