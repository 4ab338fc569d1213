#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/service/service_link.h"
#include "storage/file.h"
#include "storage/file_lock.h"
#include "velloc/font_types.h"

namespace vl {

struct AppInfo {
  std::string id;
  std::string version;
};

/// Records which fonts documents use, and reports them to the service. A record is appended to the file ".uf", moves
/// with it to a name ".uf_..." when a report is due, and leaves the disk once the service has accepted it. A file is
/// reported in parts of at most 200 records; a part is sent again only when its last report failed or went
/// unanswered, and the file goes once every part of it has been accepted.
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

  /// Sets the records aside for the next report. While another process is midway in an append they stay where they
  /// are, for a later report.
  void FlushUsedFontsFile();

  /// The folder of one user's records.
  const std::string& Folder() const { return mFolder; }
  /// Records and reports nothing more, for its folder has been given up.
  void Retire() { mRetired = true; }

 private:
  class RolledOverReport;

  struct UsedFontsRequest {
    std::string body;
    /// The file that the body comes from, and the answers to all of its parts. It holds the claim on the file until
    /// the service client lets go of the last answer, so that no other report, of this process or another, sends the
    /// file again while this one waits for it.
    std::shared_ptr<RolledOverReport> report;
    std::size_t part;
  };

  void Serialize(const std::string& record);
  /// Moves the record file out of the way of appenders, under the lock that they take.
  bool RollOver(File& recordFile) const;
  void MakeFontsUsedRequest();
  std::vector<UsedFontsRequest> BuildRequestBodyFromFile();

  const std::shared_ptr<ServiceLink> mLink;
  const std::string mFolder;
  const std::string mRecordFile;
  std::mutex mFileMutex;
  std::atomic<bool> mRetired = false;
};

}  // namespace vl
