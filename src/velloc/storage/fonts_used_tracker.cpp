#include "storage/fonts_used_tracker.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "nimbra/json.h"
#include "os/file_lock.h"
#include "runtime/log.h"
#include "runtime/task_execution.h"
#include "storage/cache_layout.h"
#include "storage/file.h"
#include "storage/utils.h"

namespace vl {
namespace {

using plexar::serialize::JsonValue;

constexpr std::string_view kLogComponent = "VLFontsUsedTracker";
constexpr std::uint64_t kRollOverSize = 20000;
/// A rolled-over file is a little longer than `kRollOverSize`; one far longer is damaged.
constexpr std::uint64_t kLargestRolledOverFile = 16 << 20;
constexpr std::size_t kRecordsPerReport = 200;
constexpr std::uint32_t kRandomSuffixBytes = 8;
/// The lock of a rolled-over file whose report waits for its answer. Its name ends as every lock file's does.
constexpr std::string_view kReportLockSuffix = ".sent.tmp";

JsonValue CreateFontUsedRecord(const std::string& fontId, const std::string& documentId, std::string_view operation,
                               const AppInfo& app) {
  return JsonValue(JsonValue::Map{{"sync_font_id", JsonValue(fontId)},
                                  {"document_id", JsonValue(documentId)},
                                  {"operation", JsonValue(operation)},
                                  {"used_at", JsonValue(utils::SecondsSinceEpoch())},
                                  {"app_id", JsonValue(app.id)},
                                  {"app_version", JsonValue(app.version)}});
}

/// Lines that do not decode are skipped.
JsonValue Deserialize(std::span<const std::string> lines) {
  JsonValue::List records;
  for (const std::string& line : lines) {
    if (auto record = plexar::serialize::JsonDecode(line)) records.push_back(std::move(*record));
  }
  return JsonValue(records);
}

bool IsRolledOverFile(const std::string& name) {
  return name.find(".uf_") != std::string::npos && !utils::EndsWith(name, kLockSuffix);
}

bool IsReportLock(const std::string& name) {
  return name.find(".uf_") != std::string::npos && utils::EndsWith(name, kReportLockSuffix);
}

/// The file of an accepted report goes before its lock, so that nobody claims it and sends it again; a process that
/// ends between the two leaves a lock that nobody would claim any more. One still held is left to its holder.
void RemoveLockOfRemovedReport(const std::string& lockPath) {
  if (!utils::FileExists(lockPath.substr(0, lockPath.size() - kReportLockSuffix.size()))) {
    os::FileLock::RemoveIfUnused(lockPath);
  }
}

}  // namespace

/// One rolled-over file under report, in parts of `kRecordsPerReport` lines. The lines of each part that the service
/// accepts leave the file at once, so that what is refused or left unanswered goes out again with the next report,
/// and what was accepted never does; the file goes with its last part. Answers come on the service client's threads.
class FontsUsedTracker::RolledOverReport {
 public:
  RolledOverReport(std::string path, std::vector<std::string> lines, std::shared_ptr<FileLock> claim)
      : mPath(std::move(path)),
        mLines(std::move(lines)),
        mClaim(std::move(claim)),
        mAccepted((mLines.size() + kRecordsPerReport - 1) / kRecordsPerReport, false) {}

  std::size_t Parts() const { return mAccepted.size(); }
  std::span<const std::string> Part(std::size_t part) const {
    return std::span(mLines).subspan(part * kRecordsPerReport).first(PartSize(part));
  }

  void HandleFontsUsedResponse(std::int32_t result, std::size_t part) {
    VL_LOG(VL_TRACE, "vl::FontsUsedTracker::HandleFontsUsedResponse: Received response to used fonts update");
    if (result != NBDTaskManager::kReportAccepted) return;
    const std::scoped_lock lock(mMutex);
    mAccepted[part] = true;
    std::string rest;
    for (std::size_t other = 0; other < Parts(); ++other) {
      if (mAccepted[other]) continue;
      for (const std::string& line : Part(other)) rest.append(rest.empty() ? "" : "\r\n").append(line);
    }
    if (rest.empty()) {
      utils::RemoveFile(mPath);
    } else if (!File(mPath).Write(rest, os::Durability::kSurvivesPowerLoss)) {
      // Nothing is lost: the accepted records go out again.
      VL_LOG(VL_ERROR, "FontsUsedTracker::HandleFontsUsedResponse: Couldn't take the accepted records out of ", mPath);
    }
  }

 private:
  std::size_t PartSize(std::size_t part) const {
    return std::min(kRecordsPerReport, mLines.size() - part * kRecordsPerReport);
  }

  const std::string mPath;
  const std::vector<std::string> mLines;
  const std::shared_ptr<FileLock> mClaim;
  std::mutex mMutex;
  std::vector<bool> mAccepted;  ///< One for each part.
};

FontsUsedTracker::FontsUsedTracker(std::shared_ptr<ServiceLink> link, std::string metadataFolder)
    : mLink(std::move(link)), mFolder(std::move(metadataFolder)), mRecordFile(mFolder + ".uf") {
  if (!mLink) throw std::invalid_argument("taskManager parameter is null!");
}

void FontsUsedTracker::MarkFontUsed(const std::string& fontId, VLFontUseOperation operation, const AppInfo& app,
                                    const std::string& documentId) {
  if (operation >= VLFontUseOperation::kClose || mRetired) return;
  const char* operationName = operation == VLFontUseOperation::kOpen ? "open" : "apply";
  Serialize(JsonEncode(CreateFontUsedRecord(fontId, documentId, operationName, app)));
}

void FontsUsedTracker::Serialize(const std::string& record) {
  const std::scoped_lock lock(mFileMutex);
  File file(mRecordFile);
  if (file.GetFileSize() > kRollOverSize) RollOver(file);
  if (!file.AppendLine(record)) {
    VL_LOG(VL_ERROR, "FontsUsedTracker::Serialize: Couldn't create data file for persisting unsynced info");
  }
}

void FontsUsedTracker::FlushUsedFontsFile() {
  const std::scoped_lock lock(mFileMutex);
  if (mFolder.empty() || !utils::FileExists(mRecordFile)) return;
  File file(mRecordFile);
  RollOver(file);
}

// Another process's append writes through a handle that it opened under the lock; a move without the lock could
// leave that line in a file that is already reported, and removed with it.
bool FontsUsedTracker::RollOver(File& recordFile) const {
  return recordFile.MoveTo(mRecordFile + "_" + std::to_string(utils::SecondsSinceEpoch()) + "_" +
                           utils::GenerateRandomHexString(kRandomSuffixBytes));
}

void FontsUsedTracker::ScheduleReport(std::chrono::seconds delay) {
  TaskExecution([self = shared_from_this()] { self->MakeFontsUsedRequest(); }, delay);
}

void FontsUsedTracker::MakeFontsUsedRequest() {
  if (mRetired) return;
  VL_LOG(VL_TRACE, "vl::FontsUsedTracker::MakeFontsUsedRequest: Sending used fonts list to server");
  FlushUsedFontsFile();
  for (const UsedFontsRequest& request : BuildRequestBodyFromFile()) {
    mLink->GetNimbraTasksManager().UseFont(request.body,
                                           [report = request.report, part = request.part](std::int32_t result) {
                                             report->HandleFontsUsedResponse(result, part);
                                           });
  }
}

auto FontsUsedTracker::BuildRequestBodyFromFile() -> std::vector<UsedFontsRequest> {
  const std::scoped_lock lock(mFileMutex);
  std::vector<UsedFontsRequest> requests;
  for (const std::string& name : utils::FetchFilesInDirectory(mFolder).value_or(std::vector<std::string>())) {
    const std::string path = mFolder + name;
    if (IsReportLock(name)) RemoveLockOfRemovedReport(path);
    if (!IsRolledOverFile(name)) continue;
    // A folder that takes no lock files gets its reports all the same.
    const auto claim = std::make_shared<FileLock>(path + std::string(kReportLockSuffix));
    if (!claim->TryLock() && claim->IsValid()) continue;
    const auto lines = File(path).ReadLines(kLargestRolledOverFile);
    if (!lines) continue;
    if (lines->empty() || (lines->size() == 1 && !lines->front().starts_with('{'))) {
      utils::RemoveFile(path);
      continue;
    }
    const auto report = std::make_shared<RolledOverReport>(path, std::move(*lines), claim);
    for (std::size_t part = 0; part < report->Parts(); ++part) {
      requests.push_back({JsonEncode(Deserialize(report->Part(part))), report, part});
    }
  }
  return requests;
}

}  // namespace vl
