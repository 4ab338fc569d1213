#pragma once

namespace vl {

/// Holds the recursive lock that puts the library's life-cycle calls in order. A termination holds it while it waits
/// for the library's threads, so a call that such a thread can make must be able to give up.
class ApiLock {
 public:
  enum class Purpose {
    kInitialize,  ///< Waits for the lock.
    kTerminate,   ///< Waits for the lock, and then turns the others away.
    kUse,         ///< Gives up once a termination has begun.
  };

  explicit ApiLock(Purpose purpose);
  ~ApiLock();
  ApiLock(const ApiLock&) = delete;
  ApiLock& operator=(const ApiLock&) = delete;

  /// False when it gave up.
  explicit operator bool() const { return mHeld; }

 private:
  const Purpose mPurpose;
  bool mHeld = false;
};

}  // namespace vl
