#include "platform/memory/huge_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace kivra {
namespace {

constexpr size_t kRegionBytes = size_t{24} << 20;
// The largest threshold malloc accepts; a block at or above it would be a
// mapping of its own.
constexpr int kMmapThreshold = 32 << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void PreferHugePagesForTheHeap() {
  // Blocks below 32 MB come from the heap rather than from a mapping of
  // their own (which would be fresh 4 KB pages again), and the heap keeps the
  // region when its top is free.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kRegionBytes));
  // Threads take their blocks from the same heap, not from arenas of their
  // own with pages of 4 KB.
  mallopt(M_ARENA_MAX, 1);
  // Grow the heap by the region once, mark its whole huge pages, and give it
  // back to the heap's free memory: later blocks are carved out of it.
  void* block = std::malloc(kRegionBytes);
  if (block == nullptr) return;
  const auto begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (begin + kRegionBytes) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(block);
}

}  // namespace kivra
