#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>

#include "folvane/zut/interfaces.h"
#include "folvane/zut/procs.h"

// What the pieces of the stand-in's ZUT share.

struct ZUTAtom {
  std::string text;
};

namespace zut {

/// The base of everything that clients count references to. It starts with none.
class Counted {
 public:
  Counted() = default;
  Counted(const Counted&) = delete;
  virtual ~Counted() = default;

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

 private:
  std::atomic<int> count_ = 0;
};

/// Atoms live as long as the process.
const ZUTAtom* Intern(std::string_view text);

/// A new error with one reference, for the caller.
ZUTError* NewError(std::string_view message);
void ReleaseError(ZUTError* error);

/// A function that implements `method` with the shape `Proc`.
struct Implementation {
  std::string_view method;
  ZUTProc proc;
};

template <class Proc>
Implementation Implement(std::string_view method, Proc proc) {
  return {method, reinterpret_cast<ZUTProc>(proc)};
}

/// Publishes the whole table. Methods without an implementation share one procedure that answers an error.
void Publish(const ZUTInterface& table, std::initializer_list<Implementation> implementations);
ZUTProc FindProc(std::string_view signature, std::string_view method, std::string_view procedure);

void PublishCore();
void PublishContainers();
void PublishFontEngine();

void AddRefContainer(ZUTContainer* container);
void ReleaseContainer(ZUTContainer* container);

/// Null when the container's class has no such method.
ZUTProc FindMethod(ZUTContainer* container, const ZUTProcName& name);

}  // namespace zut
