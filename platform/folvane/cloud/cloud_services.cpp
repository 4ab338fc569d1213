/*
 * Provides session and story services for cloud fonts: an online flag, background jobs, an
 * activation mode and a warning about large downloads. AsyncWork runs each job on its own thread,
 * then uses RunLater to hand the task's ID back to the service, which removes the task and calls
 * its completion. The other classes hold plain state, of which the warning's switch is persistent.
 */
#include <map>
#include <thread>

#include "folvane/cloud/activation.h"
#include "folvane/cloud/network.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/stream.h"
#include "folvane/object/timer.h"
#include "folvane/text/text_model.h"
#include "folvane/ui/window.h"
#include "os/process.h"

namespace {

constexpr ImplementationID kOnlineStatusImpl = NamedID("OnlineStatus");
constexpr ImplementationID kAsyncWorkImpl = NamedID("AsyncWork");
constexpr ImplementationID kActivationModeImpl = NamedID("ActivationMode");
constexpr ImplementationID kLargeDownloadWarningImpl = NamedID("LargeDownloadWarning");

// The activation mode sits on the story boss, so each story has its own, while the online flag and
// the jobs are shared by the whole session.
const BossTable kBosses{
    {.addTo = kSessionBoss,
     .with = {{IOnlineStatus::kIID, kOnlineStatusImpl},
              {IAsyncWork::kIID, kAsyncWorkImpl},
              {kCloudSessionOptionIID, kBoolDataImpl}}},
    {.addTo = kStoryBoss, .with = {{IFontActivationMode::kIID, kActivationModeImpl}}},
    {.addTo = kSessionPreferencesBoss, .with = {{ILargeDownloadWarning::kIID, kLargeDownloadWarningImpl}}},
};

const StringTable kStrings{
    {"LargeDownloadTitle", "Large Download", "大きなダウンロード"},
    {"LargeDownloadMessage", "The missing fonts are larger than 100 MB. Activating them may take a while.",
     "環境にないフォントは 100 MB を超えています。アクティベートに時間がかかる場合があります。"},
    {"LargeDownloadDontShow", "Don't show again", "再表示しない"},
};

class OnlineStatus final : public CKvUnknown<IOnlineStatus> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsOnline() const override { return online_; }
  void SetOnline(bool online) override { online_ = online; }

 private:
  bool online_ = true;
};
HOST_IMPLEMENTATION(OnlineStatus);

class AsyncWork final : public CKvUnknown<IAsyncWork> {
 public:
  using CKvUnknown::CKvUnknown;

  void Submit(UserTaskJobSpec spec, std::function<void(std::stop_token)> work,
              std::function<void()> completion) override {
    const TaskID id = ++lastID_;
    std::jthread thread([id, work = std::move(work)](std::stop_token stop) {
      os::SetThreadName("UserTask");
      work(std::move(stop));
      // The service is looked up again when the call runs, and may be gone by then. RunLater must
      // bring the call to the thread that uses the service, because tasks_ has no lock.
      RunLater([id] {
        if (const Ref self = QuerySession<AsyncWork>()) self->Complete(id);
      });
    });
    tasks_.emplace(id, Task{std::move(spec), std::move(completion), std::move(thread)});
  }

  std::vector<UserTaskJobSpec> GetTasks() const override {
    std::vector<UserTaskJobSpec> specs;
    specs.reserve(tasks_.size());
    for (const auto& [id, task] : tasks_) specs.push_back(task.spec);
    return specs;
  }

  // Destroying a jthread requests a stop and then joins, so this blocks until every job has
  // returned. Jobs should therefore watch their stop token. Their completions are dropped.
  void InterruptAll() override { tasks_.clear(); }

 private:
  using TaskID = std::uint64_t;

  // The thread is declared last so that it is destroyed, and thereby joined, before the other
  // members go.
  struct Task {
    UserTaskJobSpec spec;
    std::function<void()> completion;
    std::jthread thread;
  };

  void Complete(TaskID id) {
    // Extracting first takes the task out of the map, so its completion may submit new work or
    // interrupt the rest. An ID that InterruptAll has already removed yields an empty node and
    // nothing happens.
    if (const auto task = tasks_.extract(id)) task.mapped().completion();
  }

  std::map<TaskID, Task> tasks_;
  // Counts up without reuse, so a late call for a removed task cannot hit a newer one.
  TaskID lastID_ = 0;
};
HOST_IMPLEMENTATION(AsyncWork);

class ActivationMode final : public CKvUnknown<IFontActivationMode> {
 public:
  using CKvUnknown::CKvUnknown;

  FontActivationMode Get() const override { return mode_; }
  void Set(FontActivationMode mode) override { mode_ = mode; }

 private:
  FontActivationMode mode_ = FontActivationMode::kWithWarnings;
};
HOST_IMPLEMENTATION(ActivationMode);

class LargeDownloadWarning final : public CKvUnknown<ILargeDownloadWarning> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsOn() const override { return on_; }

  void Show() override {
    const qynui::UI_MessageBox warning{.title = "LargeDownloadTitle"_key,
                                       .message = "LargeDownloadMessage"_key,
                                       .checkBox = "LargeDownloadDontShow"_key};
    if (!warning.RunModal().checked) return;
    // Announces the change before the value is altered; leaving the box unticked changes nothing.
    PreDirty(*this);
    on_ = false;
  }

  void ReadWrite(IKvStream& stream) { stream.XferBool(on_); }

 private:
  bool on_ = true;
};
HOST_PERSISTENT_IMPLEMENTATION(LargeDownloadWarning);

}  // namespace
