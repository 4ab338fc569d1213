#pragma once

#include <utility>

/// Runs a function when the scope ends, however it ends.
template <class Function>
class [[nodiscard]] OnScopeExit {
 public:
  explicit OnScopeExit(Function function) : function_(std::move(function)) {}
  ~OnScopeExit() { function_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  Function function_;
};

/// Gives a variable a value until the scope ends.
template <class T, class Value>
auto ScopedValue(T& variable, Value&& value) {
  return OnScopeExit(
      [&variable, old = std::exchange(variable, std::forward<Value>(value))]() mutable { variable = std::move(old); });
}
