#include <string>

#include "folvane/object/plugin.h"
#include "os/process.h"
#include "plugin/factory.h"
#include "zut/client.h"

namespace {

enum class AttachReason { kProcessDetach, kProcessAttach, kThreadAttach, kThreadDetach };

/// The library's own file, which also holds its resources.
std::string resourceFile;

bool DllMain(const void* module, AttachReason reason) {
  if (reason == AttachReason::kProcessAttach) resourceFile = os::ModulePath(module);
  return true;
}

const bool kAttached = DllMain(&resourceFile, AttachReason::kProcessAttach);

class CharPanelPlugIn final : public PlugIn {
 public:
  /// The text panel library's refusal goes back as it came: the host may know what it means.
  LoadResult Load(IKvUnknown* session) override {
    if (const LoadResult textPanel = GetTextPanelLibPlugIn()->Load(session); textPanel != LoadResult::kLoaded)
      return textPanel;
    PlugIn::Load(session);
    return ZutInit(GRUser::Instance().GetProcFetcher()) ? LoadResult::kLoaded : LoadResult::kFailed;
  }

  bool Unload() override {
    ZutTerminate();
    return PlugIn::Unload();
  }

  std::string GetPluginFile() const override { return resourceFile; }
  void RegisterImplementations(PluginID id) override { FactoryRecord::RegisterImplementations(id); }
};

CharPanelPlugIn plugIn;

}  // namespace

extern "C" IPlugIn* GetPlugIn() { return &plugIn; }
