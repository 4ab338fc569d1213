/*
 * Wraps the os layer's file calls into plain answers, and derives the names that the font caches
 * use. Folder creation splits on whether the path lies below the data folder, where obstacles are
 * moved aside and reported. Font ids become file names through a single function that refuses what
 * is no plain name, and a matching check picks font files out of a folder listing.
 */
#include "storage/utils.h"

#include <algorithm>
#include <random>

#include "os/file_system.h"
#include "os/process.h"
#include "runtime/log.h"
#include "storage/cache_layout.h"

namespace vl::utils {
namespace {

std::string ShiftLetters(std::string_view text, char from, char to) {
  std::string shifted(text);
  for (char& c : shifted) {
    // Bytes outside the 26 letters, those of UTF-8 sequences included, stay as they are. From 'a'
    // to 'A', 'b' gives 98 - 97 + 65 = 66, which is 'B'.
    if (c >= from && c <= from + ('z' - 'a')) c = static_cast<char>(c - from + to);
  }
  return shifted;
}

bool IsPlainFileName(std::string_view name) {
  const auto isSeparatorOrZero = [](char c) { return c == '/' || c == '\\' || c == '\0'; };
  return name != "." && name != ".." && std::ranges::none_of(name, isSeparatorOrZero);
}

}  // namespace

bool FileExists(const std::string& path) { return os::Exists(path); }

bool DirectoryExists(const std::string& path) { return os::IsDirectory(path); }

std::uint64_t GetFileSize(const std::string& path) { return os::Inspect(path).value_or(os::FileInfo()).size; }

std::optional<std::vector<std::string>> FetchFilesInDirectory(const std::string& folder) {
  std::error_code error;
  auto names = os::ListDirectory(folder, &error);
  // A missing folder leaves `names` without a value, so value_or turns it into an empty list;
  // other errors go on to the log and nullopt.
  if (names || error == std::errc::no_such_file_or_directory) return names.value_or(std::vector<std::string>());
  VL_LOG_AS("VLFiles", VL_WARN, "Cannot list ", folder, ": ", error.message());
  return std::nullopt;
}

std::error_code CreateSubDirectories(const std::string& path, std::vector<std::string>* setAside) {
  const std::string root = os::RoamingFolder();
  // The slash keeps a sibling whose name merely begins like the data folder's from matching. The
  // data folder itself does not match either and is made the plain way.
  if (!path.starts_with(root + "/")) return os::CreateDirectories(path);
  std::vector<std::string> found;
  const std::error_code error = os::CreateDirectoriesWithin(root, path, &found);
  // Done before the error is looked at, so what was moved aside is told even when the creation
  // then failed.
  if (setAside) {
    setAside->insert(setAside->end(), found.begin(), found.end());
  } else {
    for (const std::string& aside : found) LogSetAside(aside);
  }
  return error;
}

VLErrorCode ErrorCodeOfFailedChange(const std::error_code& error, VLErrorCode otherwise) {
  return os::MeansNotWritable(error) || os::MeansDiskFull(error) ? VLErrorCode::Error_DiskWriteFailed : otherwise;
}

void LogSetAside(const std::string& aside) {
  VL_LOG_AS("VLFiles", VL_WARN, "A cache folder was no folder of its own, such as a file or a link; it is kept as ",
            aside);
}

bool IsInsideDataFolder(const std::string& folder) { return os::IsFolderWithin(os::RoamingFolder(), folder); }

// The os call answers an error, which is false on success, hence the negation. The check before it
// makes a missing path a failure.
bool RemoveDirectory(const std::string& path) { return os::IsDirectory(path) && !os::RemoveTree(path); }

bool RemoveFile(const std::string& path) { return !os::RemoveFile(path); }

bool RenameFile(const std::string& from, const std::string& to) { return !os::Rename(from, to); }

std::string ToUpperAscii(std::string_view text) { return ShiftLetters(text, 'a', 'A'); }

std::string ToLowerAscii(std::string_view text) { return ShiftLetters(text, 'A', 'a'); }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return ToUpperAscii(text).ends_with(ToUpperAscii(suffix));
}

std::string GenerateRandomHexString(std::uint32_t bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::random_device random;
  // Widened before doubling, so that a large count does not wrap around in 32 bits.
  std::string text(2 * std::size_t{bytes}, '0');
  // 16 divides the generator's range evenly, so each digit is equally likely.
  std::ranges::generate(text, [&] { return kDigits[random() % kDigits.size()]; });
  return text;
}

// Rounds down rather than towards zero, so half a second before 1970 gives -1 and not 0.
std::int64_t SecondsSinceEpoch() { return floor<std::chrono::seconds>(os::WallTime()).time_since_epoch().count(); }

std::string GetFontKey(std::string_view fontId) {
  if (fontId.empty()) return {};
  const std::size_t first = fontId.find('-');
  const std::size_t last = fontId.rfind('-');
  std::string_view part = fontId;
  // With "nb-a1-v1" the hyphens are at 2 and 5, and the part between them is "a1". "nb-a1" has a
  // single hyphen, so the part is all that follows it. With no hyphen, or with the first two
  // characters of a hyphen pair adjacent as in "nb--v1", the whole id is used.
  if (first != std::string_view::npos && first + 1 != last) {
    part = first == last ? fontId.substr(first + 1) : fontId.substr(first + 1, last - first - 1);
  }
  // A part that brings its own dot gets no second one, so "nb-.a1-v1" and "nb-a1-v1" share the key
  // ".a1".
  std::string key = part.starts_with('.') ? "" : ".";
  key += part;
  // An empty part, as in "nb-", leaves just "." and is refused here, as is a part that holds a
  // slash.
  return IsPlainFileName(key) ? key : std::string();
}

bool IsValidCacheFileName(std::string_view name) {
  const auto holds = [name](std::string_view part) { return name.find(part) != std::string_view::npos; };
  // The leading dot is the one that GetFontKey puts there. The markers are looked for anywhere in
  // the name and with their case, so ".a1" passes and ".a1.TMP" does not.
  return name.starts_with('.') && name != ".DS_Store" && !holds(kDownloadSuffix) && !holds(kLockSuffix) &&
         !holds(".TMP");
}

}  // namespace vl::utils
