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
  bool Load(IKvUnknown* session) override {
    return GetTextPanelLibPlugIn()->Load(session) && PlugIn::Load(session) &&
           ZutInit(GRUser::Instance().GetProcFetcher());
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
