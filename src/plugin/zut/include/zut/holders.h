#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "folvane/zut/procs.h"

// Holders of ZUT's counted handles. Each may be used on any thread.

// Overloads for `ZutHolder`. Taking a reference answers false when that is not possible.
bool ZutAddRef(ZUTError* error);
bool ZutAddRef(const ZUTAtom* atom);
bool ZutAddRef(ZUTContainer* container);
bool ZutAddRef(SVObject* object);
void ZutRelease(ZUTError* error) noexcept;
void ZutRelease(const ZUTAtom* atom) noexcept;
void ZutRelease(ZUTContainer* container) noexcept;
void ZutRelease(SVObject* object) noexcept;

/// Owns one reference to a handle, or nothing.
template <class Object>
class ZutHolder {
 public:
  ZutHolder() = default;
  /// Takes a reference of its own; stays empty when it cannot.
  explicit ZutHolder(Object* object) : object_(object && ZutAddRef(object) ? object : nullptr) {}
  ZutHolder(const ZutHolder& other) : ZutHolder(other.object_) {}
  ZutHolder(ZutHolder&& other) noexcept : object_(other.Detach()) {}
  ZutHolder& operator=(ZutHolder other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ZutHolder() {
    if (object_) ZutRelease(object_);
  }

  /// Takes over the caller's reference.
  static ZutHolder Adopt(Object* object) {
    ZutHolder holder;
    holder.object_ = object;
    return holder;
  }

  /// Hands the reference to the caller.
  [[nodiscard]] Object* Detach() { return std::exchange(object_, nullptr); }

  Object* Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const ZutHolder&) const = default;

 private:
  Object* object_ = nullptr;
};

/// A font dictionary, font set or family list of the font engine.
using SVBaseRef = ZutHolder<SVObject>;

class ZutStringAtom {
 public:
  ZutStringAtom() = default;
  explicit ZutStringAtom(const char* text);
  ZutStringAtom(const ZUTAtom* atom, bool adopt);

  const ZUTAtom* Get() const { return atom_.Get(); }
  explicit operator bool() const { return static_cast<bool>(atom_); }

  /// Empty without an atom. Equal texts have equal pointers.
  const char* CString() const { return atom_ ? text_ : ""; }

 private:
  ZutHolder<const ZUTAtom> atom_;
  const char* text_ = "";
};

/// The atom of "0x" and the value's 16 hexadecimal digits.
ZutStringAtom ZutAtomFromPointer(std::uint64_t value);

namespace ZUT_NT_MT {

/// A ZUT error. One without a handle stands for success.
class CZUTError : public std::exception {
 public:
  CZUTError() = default;
  explicit CZUTError(ZutHolder<ZUTError> handle) : handle_(std::move(handle)) {}
  CZUTError(const char* message, const char* component, std::int32_t id = 0);

  const char* what() const noexcept override;
  explicit operator bool() const { return static_cast<bool>(handle_); }

  /// The handle with one more reference, as a procedure answers it to the host.
  [[nodiscard]] ZUTError* Share() const { return ZutHolder(handle_).Detach(); }

 private:
  ZutHolder<ZUTError> handle_;
};

}  // namespace ZUT_NT_MT

using ZUT_NT_MT::CZUTError;

/// Reports a procedure's error to the host and releases it. True when there was one.
bool ZutHandleError(ZUTError* error);
