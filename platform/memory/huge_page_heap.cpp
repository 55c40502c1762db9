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
constexpr size_t kProbeBytes = size_t{1} << 20;

// Fills the heap up to the boundary where the marked memory begins; kept
// for the process's life.
void* volatile belowTheBoundary = nullptr;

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
  // A huge page that already holds a 4 KB page stays in 4 KB pages, so the
  // marking must come before anything touches the memory it covers; and the
  // heap's next blocks must lie in it. Hence:
  // - a probe larger than any block freed so far shows where the heap's top
  //   begins (malloc writes a header just after it);
  // - a block that is kept, and never touched beyond its header, fills the
  //   heap from there to just below the first huge page boundary above both;
  // - the heap grows by the region, whose header lands below that boundary;
  //   its whole huge pages are marked and it goes back to the heap's free
  //   memory, from which later blocks are carved from its start.
  void* probe = std::malloc(kProbeBytes);
  if (probe == nullptr) return;
  const auto at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  constexpr uintptr_t kHeaders = 64;  // room for the headers of both blocks
  const uintptr_t boundary = (at + kProbeBytes + 4096 + kHugePage - 1) & ~(kHugePage - 1);
  belowTheBoundary = std::malloc(boundary - at - kHeaders);
  void* block = std::malloc(kRegionBytes);
  if (block == nullptr) return;
  const auto begin = reinterpret_cast<uintptr_t>(block);
  // The first boundary above the block's header (should the filling block
  // have missed, a huge page is lost, nothing more).
  const uintptr_t from = ((begin - kHeaders / 2) | (kHugePage - 1)) + 1;
  const uintptr_t to = (begin + kRegionBytes) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(block);
}

}  // namespace kivra
