#include <cstdlib>
#include <map>
#include <mutex>

#include "folvane/zut/objects.h"

struct ZUTError final : zut::Counted {
  const ZUTAtom* message = nullptr;
};

namespace zut {
namespace {

ZUTError* GetCoreError(std::int32_t index) {
  static ZUTError* const errors[] = {NewError("out of memory"), NewError("bad parameter")};
  return index >= 0 && index < std::ssize(errors) ? errors[index] : nullptr;
}

void KeepAtom(const ZUTAtom*) {}

}  // namespace

const ZUTAtom* Intern(std::string_view text) {
  // Never destroyed: a client's static objects hold atoms until the very end.
  static auto& atoms = *new std::map<std::string, ZUTAtom, std::less<>>;
  static std::mutex mutex;
  const std::scoped_lock lock(mutex);
  auto atom = atoms.find(text);
  if (atom == atoms.end()) atom = atoms.emplace(text, ZUTAtom{std::string(text)}).first;
  return &atom->second;
}

ZUTError* NewError(std::string_view message) {
  auto* error = new ZUTError;
  error->message = Intern(message);
  error->AddRef();
  return error;
}

void ReleaseError(ZUTError* error) {
  if (error) error->Release();
}

void PublishCore() {
  Publish(ZUTErrorInterface(),
          {Implement<ZUTNewErrorProc>("NewError", [](const char* message, auto...) { return NewError(message); }),
           Implement<ZUTGetCoreErrorProc>("GetCoreError", GetCoreError),
           Implement<ZUTErrorRefProc>("AddRef", [](ZUTError* error) { error->AddRef(); }),
           Implement<ZUTErrorRefProc>("Release", ReleaseError),
           Implement<ZUTErrorGetMessageProc>("GetErrorMessage", [](ZUTError* error) { return error->message; })});
  Publish(ZUTStringInterface(),
          {Implement<ZUTNewStringAtomProc>("NewStringAtom", [](const char* text) { return Intern(text); }),
           Implement<ZUTStringAtomRefProc>("DeleteStringAtom", KeepAtom),
           Implement<ZUTGetCStringProc>("GetCString", [](const ZUTAtom* atom) { return atom->text.c_str(); }),
           Implement<ZUTStringAtomRefProc>("AddRef", KeepAtom)});
  Publish(ZUTMemoryInterface(),
          {Implement<ZUTMemAllocProc>("Alloc", std::malloc), Implement<ZUTMemFreeProc>("Free", std::free)});
}

}  // namespace zut
