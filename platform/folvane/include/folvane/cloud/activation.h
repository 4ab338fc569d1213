#pragma once

#include <functional>
#include <stop_token>
#include <vector>

#include "folvane/object/data.h"

// What the host offers for activating the cloud fonts that a document lacks.

struct UserTaskJobSpec {
  KvString name;
  KvString documentName;
  bool isCancellable = true;
};

/// Runs user tasks, each on a thread of its own. On the session.
class IAsyncWork : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x16141};

  /// `work` must end soon after its token is stopped. `completion` then runs on the user-interface thread.
  virtual void Submit(UserTaskJobSpec spec, std::function<void(std::stop_token)> work,
                      std::function<void()> completion) = 0;

  /// Those that have not completed, oldest first.
  virtual std::vector<UserTaskJobSpec> GetTasks() const = 0;

  /// Stops every task and waits for it. Their completions do not run.
  virtual void InterruptAll() = 0;
};

enum class FontActivationMode { kOff, kSilent, kWithWarnings };

/// What happens to missing fonts that the cloud has. On the story; it starts as `kWithWarnings`.
class IFontActivationMode : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x1632D};

  virtual FontActivationMode Get() const = 0;
  virtual void Set(FontActivationMode mode) = 0;
};

/// On the session preferences.
class ILargeDownloadWarning : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xAF10};

  /// On at first.
  virtual bool IsOn() const = 0;

  /// Shows the warning and waits until the user has closed it. Its check box switches it off; it cannot cancel.
  virtual void Show() = 0;
};

/// An `IBoolData` on the session.
inline constexpr KvIID kCloudSessionOptionIID{0x22820};
