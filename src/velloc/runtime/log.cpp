/*
 * Writes log lines to a file in the log folder, or to the standard output while no file is open.
 * IsLogLevelEnabled tests an atomic threshold without a lock; WriteLine then builds the text and
 * takes gLogMutex just to write it. InitLogger sets the threshold from the switch file, prunes old
 * logs and opens the new file under that same lock, which is not recursive: code that runs under
 * it must not log.
 */
#include "runtime/log.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <tuple>

#include "os/file_system.h"
#include "os/process.h"

namespace vl {
namespace {

constexpr std::string_view kLevelNames[] = {"VL_NONE ", "VL_TEST ", "VL_TRACE", "VL_INFO ",
                                            "VL_DEBUG", "VL_WARN ", "VL_ERROR"};
constexpr std::pair<std::string_view, VLLogLevel> kSwitchWords[] = {{"TEST", VL_TRACE}, {"TRACE", VL_TRACE},
                                                                    {"INFO", VL_INFO},  {"DEBUG", VL_DEBUG},
                                                                    {"WARN", VL_WARN},  {"ERROR", VL_ERROR}};
constexpr std::size_t kOldLogsKept = 4;
/// The switch file holds one word; a longer one is damaged and asks for the caller's level.
constexpr std::uint64_t kLargestSwitchFile = 64 << 10;

std::atomic<VLLogLevel> gThreshold = VL_DEBUG;
std::mutex gLogMutex;
std::optional<os::File> gLogFile;

VLLogLevel ReadSwitchFile(const std::string& path, VLLogLevel fallback) {
  if (!os::Exists(path)) return VL_NONE;
  const std::string text = os::ReadFile(path, kLargestSwitchFile).value_or("");
  std::string word;
  // Keeps the letters and digits of the first line in upper case, so " info\r" matches INFO. An
  // unknown word, an empty line or an unreadable file gives the fallback.
  for (const unsigned char c : text.substr(0, text.find('\n'))) {
    if (std::isalnum(c)) word += static_cast<char>(std::toupper(c));
  }
  for (const auto& [switchWord, level] : kSwitchWords) {
    if (word == switchWord) return level;
  }
  return fallback;
}

void PruneOldLogs(const std::string& folder) {
  auto names = os::ListDirectory(folder).value_or(std::vector<std::string>());
  std::erase_if(names, [](const std::string& name) { return !name.starts_with("vllog_") && name != "vllog.txt"; });
  // Descending order puts the newest first, since the timestamps in the names start with the year.
  // "vllog.txt" sorts behind the "vllog_" names and so is the first to go: of six names, the last
  // two are removed.
  std::ranges::sort(names, std::greater());
  // One that stays is pruned at the next start.
  for (std::size_t age = kOldLogsKept; age < names.size(); ++age) std::ignore = os::RemoveFile(folder + names[age]);
}

}  // namespace

void VLLogger::WriteLine(VLLogLevel level, std::string_view component, std::initializer_list<Fragment> message) {
  std::string line =
      fmt::format("[Velloc] Timestamp={} ThreadId={} Type={} Component={} Description=\"",
                  GetLocalTimestamp(TimestampForm::kLine), GetThreadIdString(), kLevelNames[level], component);
  for (const Fragment& fragment : message) {
    std::visit([&](auto value) { fmt::format_to(std::back_inserter(line), "{}", value); }, fragment.value);
  }
  line += "\"\n";

  const std::scoped_lock lock(gLogMutex);
  // The log has nowhere to report its own failure.
  if (gLogFile) {
    std::ignore = gLogFile->Write(line);
  } else {
    std::ignore = std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

bool IsLogLevelEnabled(VLLogLevel level) {
  const VLLogLevel threshold = gThreshold.load(std::memory_order_relaxed);
  // VL_NONE is the lowest value, so without the first test it would let everything through. With
  // VL_DEBUG as threshold, VL_WARN passes and VL_INFO does not.
  return threshold != VL_NONE && level >= threshold;
}

void InitLogger(VLLogLevel level, std::string folder) {
  const std::scoped_lock lock(gLogMutex);
  if (gLogFile) return;
  if (!folder.ends_with('/')) folder += '/';
  std::ignore = os::CreateDirectories(folder);  // logging is best effort, like the rest of it
  gThreshold = ReadSwitchFile(folder + "vl.trace", level);
  // Comes before the new file is made, so the new log is kept beside up to four old ones, and
  // before the return, so that pruning also happens with logging off.
  PruneOldLogs(folder);
  if (gThreshold == VL_NONE) return;
  gLogFile.emplace(folder + "vllog_" + GetLocalTimestamp(TimestampForm::kFileName) + ".log", os::File::Mode::kWrite);
  std::ignore = gLogFile->Truncate();  // what an old log left is written over
}

void CloseLogger() {
  const std::scoped_lock lock(gLogMutex);
  gLogFile.reset();
}

// The mask has a fixed length and so does not tell the secret's; an empty secret shows as empty.
std::string_view Masked(std::string_view secret) { return secret.empty() ? "" : "********"; }

std::string GetLocalTimestamp(TimestampForm form) {
  const os::WallTimePoint now = os::WallTime();
  const std::tm fields = os::ToLocalTime(now);
  // The part past the whole second, 0 to 999, printed with three digits: 7 ms becomes ".007".
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(now - floor<std::chrono::seconds>(now));
  if (form == TimestampForm::kLine) return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}", fields, milliseconds.count());
  return fmt::format("{:%Y%m%d_%H%M%S}.{:03}", fields, milliseconds.count());
}

std::string GetThreadIdString() { return std::to_string(os::ThreadId()); }

std::string GetProcessIdString() { return std::to_string(os::ProcessId()); }

}  // namespace vl
