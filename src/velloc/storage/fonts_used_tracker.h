#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/service/service_link.h"
#include "storage/file_lock.h"
#include "velloc/font_types.h"

namespace vl {

struct AppInfo {
  std::string id;
  std::string version;
};

/// Records which fonts documents use, and reports them to the service. A record is appended to the file ".uf", moves
/// with it to a name ".uf_..." when a report is due, and leaves the disk once the service has accepted it. A file is
/// sent again only when its last report failed or went unanswered.
/// Any thread. Own it through a shared pointer.
class FontsUsedTracker : public std::enable_shared_from_this<FontsUsedTracker> {
 public:
  /// After a start, for the records that an earlier run left; and after a use.
  static constexpr std::chrono::seconds kFirstReportDelay{1};
  static constexpr std::chrono::seconds kReportPeriod{60};

  /// Throws `std::invalid_argument` without a link.
  FontsUsedTracker(std::shared_ptr<ServiceLink> link, std::string metadataFolder);

  /// Records nothing for a close. The record is lost when another process has the file locked.
  void MarkFontUsed(const std::string& fontId, VLFontUseOperation operation, const AppInfo& app,
                    const std::string& documentId);

  /// Has the event loop send everything that is on disk by then.
  void ScheduleReport(std::chrono::seconds delay);

  /// Sets the records aside for the next report.
  void FlushUsedFontsFile();

  /// The folder of one user's records.
  const std::string& Folder() const { return mFolder; }
  /// Records and reports nothing more, for its folder has been given up.
  void Retire() { mRetired = true; }

 private:
  struct UsedFontsRequest {
    std::string file;
    std::string body;
    /// Held until the service client lets go of the answer, so that no other report, of this process or another,
    /// sends the file again while this one waits for it.
    std::shared_ptr<FileLock> claim;
  };

  void Serialize(const std::string& record);
  void RollOver() const;
  void MakeFontsUsedRequest();
  std::vector<UsedFontsRequest> BuildRequestBodyFromFile();

  const std::shared_ptr<ServiceLink> mLink;
  const std::string mFolder;
  const std::string mRecordFile;
  std::mutex mFileMutex;
  std::atomic<bool> mRetired = false;
};

}  // namespace vl
