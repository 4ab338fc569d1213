#include "folvane/object/host_session.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <filesystem>
#include <stdexcept>

#include "folvane/object/boss.h"
#include "folvane/object/event_loop.h"
#include "folvane/object/observer.h"
#include "os/controls.h"
#include "os/file_system.h"
#include "os/process.h"

namespace {

HostSession* current = nullptr;
KvLocaleId currentLocale;

const BossTable kBosses{
    {.id = kSessionBoss, .with = {{ISubject::kIID, kCSubjectImpl}}},
    {.id = kSessionPreferencesBoss, .with = {{ISubject::kIID, kCSubjectImpl}}},
    {.id = kUtilsBoss},
};

class TextPanelLibPlugIn final : public PlugIn {
 public:
  LoadResult Load(IKvUnknown*) override {
    return GetExecutionContextSession() ? LoadResult::kLoaded : LoadResult::kNoSession;
  }
  std::string GetPluginFile() const override { return os::ModulePath(this); }

  /// Its implementations are the host's own.
  void RegisterImplementations(PluginID) override {}
};

}  // namespace

HostSession::HostSession(const std::string& dataFolder, KvLocaleId locale) {
  if (current) throw std::logic_error("the host is running already");
  os::SetDataFolder(dataFolder);
  // A folder that is there but cannot be written still opens, so that the user can be told in the window.
  const auto error = os::CreateDirectories(os::CacheFolder());
  if (error && !(os::MeansNotWritable(error) && os::IsDirectory(os::RoamingFolder()))) {
    throw std::runtime_error(fmt::format("cannot use {} as the data folder: {}", dataFolder, error.message()));
  }
  currentLocale = locale;
  session_ = CreateBoss(kSessionBoss);
  preferences_ = CreateBoss(kSessionPreferencesBoss);
  utils_ = CreateBoss(kUtilsBoss);
  current = this;
}

HostSession::~HostSession() {
  for (; !started_.empty(); started_.pop_back()) started_.back()->Shutdown();
  preferences_->GetBoss().onDirty = nullptr;
  preferenceStore_.reset();
  event_loop::DropPostedWork();

  // The plug-ins' objects go while their bindings still work.
  session_ = nullptr;
  utils_ = nullptr;
  preferences_ = nullptr;
  event_loop::DropPostedWork();
  for (; !plugIns_.empty(); plugIns_.pop_back()) plugIns_.back()->Unload();
  object_model::ForgetPlugIns();
  // Without a session the host speaks its own language again, as before the first.
  currentLocale = {};
  current = nullptr;
}

IPlugIn& HostSession::OpenPlugIn(const std::string& path) {
  // Without a folder in the name the system would search its own.
  void* library = dlopen(std::filesystem::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(fmt::format("cannot load the plug-in {}: {}", path, dlerror()));
  const auto getPlugIn = reinterpret_cast<IPlugIn* (*)()>(dlsym(library, "GetPlugIn"));
  IPlugIn* plugIn = getPlugIn ? getPlugIn() : nullptr;
  if (!plugIn) throw std::runtime_error(fmt::format("{} is not a Folvane plug-in: it has no GetPlugIn", path));
  return *plugIn;
}

void HostSession::LoadPlugIn(IPlugIn& plugIn, PluginID id) {
  plugIn.SetPluginID(id);
  plugIn.RegisterImplementations(id);
  if (const LoadResult result = plugIn.Load(session_.Get()); result != LoadResult::kLoaded) {
    throw std::runtime_error(fmt::format("the plug-in {} refused to load (answer {})", plugIn.GetPluginFile(),
                                         static_cast<unsigned>(result)));
  }
  plugIns_.push_back(&plugIn);
}

void HostSession::Start() {
  preferenceStore_.emplace(preferences_, os::RoamingFolder() + "/Preferences");
  preferences_->GetBoss().onDirty = [] { current->preferenceStore_->NoteChange(); };
  for (const auto& service : QueryProviders<IStartupShutdown>(IStartupShutdown::kService)) {
    service->Startup();
    started_.push_back(service);
  }
}

IKvUnknown* GetExecutionContextSession() { return current ? current->session_.Get() : nullptr; }

IKvUnknown* GetSessionPreferences() { return current ? current->preferences_.Get() : nullptr; }

IKvUnknown* UtilsBoss::Get() { return current ? current->utils_.Get() : nullptr; }

KvLocaleId WLocaleSetting::GetLocale() { return currentLocale; }

IPlugIn* GetTextPanelLibPlugIn() {
  static TextPanelLibPlugIn library;
  return &library;
}
