// libFuzzer's entry. FUZZ_TARGET names the target; tests/stress/fuzz runs it.

#include <cstdint>

#include "os/process.h"
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto target = bad_input::MakeTarget(os::GetEnvironment("FUZZ_TARGET").value_or(""));
  target->Try({reinterpret_cast<const char*>(data), size});
  return 0;
}
