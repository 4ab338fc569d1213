#include "os/memory.h"

#include <sys/mman.h>

#include <memory>

namespace os {

void PreferLargePages(void* memory, std::size_t size) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  if (std::align(kLargePage, kLargePage, memory, size)) madvise(memory, size - size % kLargePage, MADV_HUGEPAGE);
}

}  // namespace os
