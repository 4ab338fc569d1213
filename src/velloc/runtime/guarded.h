#pragma once

#include <mutex>
#include <utility>

namespace vl {

/// A value that threads replace and copy out whole. Its lock is held for nothing else.
template <class Value>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(Value value) : mValue(std::move(value)) {}

  Value Get() const {
    const std::scoped_lock lock(mMutex);
    return mValue;
  }

  /// Answers the old value, which therefore dies outside the lock.
  Value Set(Value value) {
    const std::scoped_lock lock(mMutex);
    return std::exchange(mValue, std::move(value));
  }

  /// Stores `make()` first when the value is null.
  template <class Make>
  Value GetOrCreate(Make make) {
    const std::scoped_lock lock(mMutex);
    if (!mValue) mValue = make();
    return mValue;
  }

 private:
  mutable std::mutex mMutex;
  Value mValue{};
};

}  // namespace vl
