#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "os/file_system.h"

namespace vl {

/// Every font of the service by PostScript name and by cache key, in two sorted tables. They are mapped from files
/// that carry the process's id, or kept on the heap when that fails. Immutable; any thread.
class FontMapTables {
 public:
  struct Entry {
    std::string_view postScriptName;
    std::string_view fontId;
    std::uint64_t fileSize = 0;
    bool isVariable = false;
  };

  /// Tables that were mapped from the same files before stay good.
  FontMapTables(std::span<const Entry> fonts, const std::string& metadataFolder);

  /// The texts live as long as the tables.
  std::optional<Entry> FindByPostScriptName(std::string_view name) const;
  std::optional<std::string_view> FindPostScriptNameOfKey(std::string_view key) const;

 private:
  struct Table {
    std::string_view Bytes() const { return file ? file->Bytes() : heap; }

    std::string heap;
    std::unique_ptr<os::MappedFile> file;
  };

  bool MoveToFiles(const std::string& metadataFolder);

  Table mPsInfo;
  Table mNbInfo;
};

/// Removes the table files of processes that have ended, and those of this one unless they are in use.
void DeleteStaleFontMapFiles(const std::string& metadataFolder, bool ownAreInUse);

}  // namespace vl
