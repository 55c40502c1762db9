// Huge pages for the heap, by placing a marked region where glibc's malloc
// will carve the next blocks. It relies on how glibc lays out its main heap
// (the one grown by brk), so it is built for glibc only:
//
//  - a request larger than every free block is carved from the start of the
//    "top" chunk, the free end of the heap, and the heap grows (brk) when
//    the top is too small;
//  - each block is preceded by a header of two words;
//  - a freed block next to the top merges back into it, and the heap is
//    shrunk only when the top exceeds M_TRIM_THRESHOLD.
//
//  low addresses                                                  high addresses
//  | blocks in use | filler (kept, never touched) |h| region: 24 MB, freed again | top
//                  ^ at: where the top began        ^ B: the first 2 MB boundary
//                    (seen by a 1 MB probe)           above the probe's end
//                                                   [B ...... marked ...... E)
//                                                   MADV_HUGEPAGE on whole 2 MB
//                                                   pages, before anything
//                                                   touched them
//
// After the region is freed it is part of the top again, so the blocks a run
// allocates next are carved from B upwards, in memory the kernel backs with
// 2 MB pages on first touch. Should glibc place blocks otherwise, the marked
// pages are merely unused: a few megabytes of address space, nothing more.
// glibc's own switch (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) marks the heap
// as it grows but leaves its first pages small: on the outline benchmark's
// documents it saved a tenth to a third of the page faults, this set-up nine
// tenths (the figures are in the README).
#include "platform/memory/huge_page_heap.h"

#include <cstdlib>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#endif

namespace kivra {

#if defined(__GLIBC__)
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

bool SwitchedOff() {
  const char* setting = std::getenv("KIVRA_HUGE_PAGES");
  return setting != nullptr && std::string_view(setting) == "0";
}

}  // namespace

void PreferHugePagesForTheHeap() {
  if (SwitchedOff()) return;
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
  // heap's next blocks must lie in it. Hence, as drawn above:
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

#else

// Another C library lays out its heap in its own way: nothing to place.
void PreferHugePagesForTheHeap() {}

#endif

}  // namespace kivra
