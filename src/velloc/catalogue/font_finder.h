#pragma once

#include <string>
#include <vector>

#include "catalogue/font.h"
#include "nimbra/task_manager.h"
#include "velloc/velloc.h"

namespace vl {

class FontManager;

/// One request to find fonts by PostScript name. Either way of finding calls `findCallback` on a thread of its own.
class FontFinder {
 public:
  FontFinder(FontManager& manager, VLFindFontsCallback findCallback, VLFontCallback fontCallback,
             VLFontOperationMode mode, VLTaskPriority priority);

  /// In the loaded catalogue.
  void FindFonts(const std::vector<std::string>& names) const;

  /// By asking the service.
  void BulkFindFonts(const std::vector<std::string>& names) const;

 private:
  using BulkResult = plexar::nimbra::BulkFindFontTaskResult;

  FontPtr FindFont(const std::string& name) const;
  void ReceivedBulkFindFonts(const std::vector<BulkResult>& results, VLError error) const;
  FontPtr AdoptFont(const BulkResult& result) const;
  void Download(const FontPtr& font) const;
  void Answer(VLFindFontsResults results, VLError error) const;

  FontManager& mManager;
  VLFindFontsCallback mFindCallback;
  VLFontCallback mFontCallback;
  VLFontOperationMode mMode;
  VLTaskPriority mPriority;
};

}  // namespace vl
