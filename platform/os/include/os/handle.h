#pragma once

#include <utility>

namespace os {

/// Owns one descriptor of the operating system.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int descriptor) : descriptor_(descriptor) {}
  Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, kNone)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Handle();

  int Get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ != kNone; }

  /// Gives the descriptor up to whoever closes it now.
  [[nodiscard]] int Release() { return std::exchange(descriptor_, kNone); }

 private:
  static constexpr int kNone = -1;
  int descriptor_ = kNone;
};

}  // namespace os
