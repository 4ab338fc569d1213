#include "folvane/textpanel/dialogs.h"
#include "plugin/dialog_resources.h"
#include "plugin/factory.h"
#include "plugin/ids.h"

namespace {

class TextPanelData : public CKvUnknown<ITextPanelData> {
 public:
  TextPanelData(IKvUnknown* boss, DialogResources resources) : CKvUnknown(boss), resources_(resources) {}

  RsrcID GetViewRsrcID() const override { return resources_.view; }
  void SetViewRsrcID(RsrcID id) override { resources_.view = id; }
  PluginID GetPluginID() const override { return plugIn_; }
  PluginID SetPluginID(PluginID id) override { return plugIn_ = id; }
  void SetVersion(std::int32_t version) override { version_ = version; }
  std::int32_t GetVersion() const override { return version_; }
  RsrcID GetTitleRsrcID() const override { return resources_.title; }
  void SetTitleRsrcID(RsrcID id) override { resources_.title = id; }

 private:
  DialogResources resources_;
  PluginID plugIn_ = kCharPanelPluginID;
  std::int32_t version_ = 1;
};

template <DialogResources resources>
struct RsrcData final : TextPanelData {
  explicit RsrcData(IKvUnknown* boss) : TextPanelData(boss, resources) {}
};

using CharDialogRsrcData = RsrcData<kCharDialogRsrcs>;
using CharCoreDialogRsrcData = RsrcData<kCharCoreRsrcs>;
using CharCoreDialog2RsrcData = RsrcData<kCharCore2Rsrcs>;
using CharOpenTypeCoreDialogRsrcData = RsrcData<kOpenTypeCoreRsrcs>;
using CharUnderlineDialogRsrcData = RsrcData<kUnderlineDialogRsrcs>;
using CharUnderlineCoreDialogRsrcData = RsrcData<kUnderlineCoreRsrcs>;
using CharStrikeThroughDialogRsrcData = RsrcData<kStrikeThroughDialogRsrcs>;
using CharStrikeThroughCoreDialogRsrcData = RsrcData<kStrikeThroughCoreRsrcs>;
using CharUnderlineFindCoreDialogRsrcData = RsrcData<kFindUnderlineCoreRsrcs>;
using CharStrikeThroughFindCoreDialogRsrcData = RsrcData<kFindStrikeThroughCoreRsrcs>;
using FindCharCoreDialogRsrcData = RsrcData<kFindCharCoreRsrcs>;
IMPLEMENTATION(CharDialogRsrcData);
IMPLEMENTATION(CharCoreDialogRsrcData);
IMPLEMENTATION(CharCoreDialog2RsrcData);
IMPLEMENTATION(CharOpenTypeCoreDialogRsrcData);
IMPLEMENTATION(CharUnderlineDialogRsrcData);
IMPLEMENTATION(CharUnderlineCoreDialogRsrcData);
IMPLEMENTATION(CharStrikeThroughDialogRsrcData);
IMPLEMENTATION(CharStrikeThroughCoreDialogRsrcData);
IMPLEMENTATION(CharUnderlineFindCoreDialogRsrcData);
IMPLEMENTATION(CharStrikeThroughFindCoreDialogRsrcData);
IMPLEMENTATION(FindCharCoreDialogRsrcData);

}  // namespace
