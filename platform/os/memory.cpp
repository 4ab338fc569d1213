#include "os/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <memory>

namespace os {

void PreferLargePages(void* memory, std::size_t size) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  if (std::align(kLargePage, kLargePage, memory, size)) madvise(memory, size - size % kLargePage, MADV_HUGEPAGE);
}

void StartHeapInLargePages() {
  constexpr int kLargestHeapBlock = 32 << 20;  // The allocator's own limit.
  constexpr int kBlockSize = kLargestHeapBlock - (1 << 20);
  std::array<std::unique_ptr<std::byte[]>, 2> blocks;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, (blocks.size() + 1) * kLargestHeapBlock);

  // Freed untouched, the blocks stay in the heap and keep the hint.
  for (auto& block : blocks) {
    block = std::make_unique_for_overwrite<std::byte[]>(kBlockSize);
    PreferLargePages(block.get(), kBlockSize);
  }
}

}  // namespace os
