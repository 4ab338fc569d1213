#pragma once

#include <functional>

#include "folvane/object/observer.h"

/// Lets host code that is no observer hear a subject, for as long as the listener lives.
class Listener {
 public:
  Listener(AnyInterface subject, KvIID protocol, std::function<void()> onChange);

  /// Hears only that one change.
  Listener(AnyInterface subject, KvIID protocol, ClassID change, std::function<void()> onChange);

 private:
  Ref<IObserver> observer_;
};
