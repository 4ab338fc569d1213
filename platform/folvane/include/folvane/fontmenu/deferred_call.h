#pragma once

#include <any>
#include <chrono>
#include <functional>

#include "folvane/object/unknown.h"

/// One timer that makes a requested call at a limited rate, or once the requests pause. On the session.
///
/// It has several users, so a callback may be handed another user's object. Name the object by a weak reference, and
/// act only on a live one of your own type:
///
///   if (const auto* flyout = std::any_cast<std::weak_ptr<FontFlyout>>(&object)) ...
class IDeferredCallService : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0xE120};
  using Callback = std::function<void(const std::any& object)>;

  /// When a request is called: at the next tick of a timer that runs by the period, which gives a steady rate while
  /// requests keep coming, or once a whole period has passed without a new one, which waits for the user to pause.
  enum class Pace { kAtNextTick, kOnceRested };

  // Each drops a request that is still waiting.
  virtual void StartTimer(Callback callback, std::chrono::milliseconds period, Pace pace) = 0;
  virtual void StopTimer() = 0;
  virtual bool IsTimerRunning() const = 0;

  /// The callback gets `object` at each tick, until `CallDone`. Without a request it is not called.
  virtual void RequestCall(std::any object) = 0;
  virtual void CallDone() = 0;

  /// Has the font menu whose popup is open show the font that it proposes on the selected text, as a preview that the
  /// popup takes back unless it closes with that choice. Broadcasts `kShowPreviewMsg` on the session under `kIID`.
  virtual void ShowPreview() = 0;

  /// The mark is cleared after each call.
  virtual void SetInCallback(bool inCallback) = 0;
  virtual bool IsInCallback() const = 0;
};

inline constexpr ClassID kShowPreviewMsg = NamedID("ShowPreview");
