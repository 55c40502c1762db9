// The heap after PreferHugePagesForTheHeap: the blocks a run allocates lie in
// memory marked for huge pages, and the first of them already in a huge
// page, not in 4 KB pages that each cost a fault.
#include "platform/memory/huge_page_heap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The smaps entry of the mapping that holds `p`.
std::string MappingOf(const void* p) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line, entry;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      if (inside) break;
      inside = from <= at && at < to;
    }
    if (inside) entry += line + "\n";
  }
  return entry;
}

bool HasFlag(const std::string& mapping, const std::string& flag) {
  const auto at = mapping.find("VmFlags:");
  if (at == std::string::npos) return false;
  std::istringstream flags(mapping.substr(at + 8));
  for (std::string f; flags >> f;)
    if (f == flag) return true;
  return false;
}

long AnonHugeKb(const std::string& mapping) {
  const auto at = mapping.find("AnonHugePages:");
  return at == std::string::npos ? -1 : std::atol(mapping.c_str() + at + 14);
}

// Whether this kernel gives huge pages to memory marked for them.
bool KernelOffersHugePages() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string s;
  std::getline(f, s);
  return s.find("[always]") != std::string::npos || s.find("[madvise]") != std::string::npos;
}

// How often the kernel had no huge page to give a fault that asked for one.
long HugePageFallbacks() {
  std::ifstream f("/proc/vmstat");
  std::string name;
  long value = 0;
  while (f >> name >> value)
    if (name == "thp_fault_fallback") return value;
  return 0;
}

// Switched off, the heap is left as glibc made it. In children of its own,
// before the case below sets up this process's heap (it cannot be undone).
TEST(HugePageHeap, KivraHugePagesZeroLeavesTheHeapAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
#endif
  if (!KernelOffersHugePages()) GTEST_SKIP() << "transparent huge pages are off";
  {
    char* probe = static_cast<char*>(std::malloc(size_t{4} << 20));
    const bool marked = HasFlag(MappingOf(probe + (size_t{2} << 20)), "hg");
    std::free(probe);
    if (marked) GTEST_SKIP() << "this process's heap was set up already";
  }
  const auto markedAfterSetUp = [](const char* setting) {
    const pid_t child = fork();
    if (child == 0) {
      setenv("KIVRA_HUGE_PAGES", setting, 1);
      kivra::PreferHugePagesForTheHeap();
      char* block = static_cast<char*>(std::malloc(size_t{4} << 20));
      _exit(HasFlag(MappingOf(block + (size_t{2} << 20)), "hg") ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(markedAfterSetUp("0"), 0);
  EXPECT_EQ(markedAfterSetUp("1"), 1) << "the same check sees the marking";
}

TEST(HugePageHeap, BlocksAfterTheSetUpLieInMemoryMarkedForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
#endif
  if (!KernelOffersHugePages()) GTEST_SKIP() << "transparent huge pages are off";
  kivra::PreferHugePagesForTheHeap();
  // The first new block, then others of the sizes of a search's buffers and
  // tables. (A smaller one could reuse a block the test framework freed
  // before the set-up, which lies wherever that one was.)
  constexpr size_t kFirst = size_t{512} << 10;
  const long fallbacksBefore = HugePageFallbacks();
  void* first = std::malloc(kFirst);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, kFirst);
  // Past its header, which lies just below the marked memory.
  const std::string mapping = MappingOf(static_cast<char*>(first) + 4096);
  EXPECT_TRUE(HasFlag(mapping, "hg")) << mapping;
  // Touching it faulted in a whole huge page, not a 4 KB one, unless the
  // kernel had none free just then (memory touched before it was marked
  // never asks for one).
  if (AnonHugeKb(mapping) < 2048 && HugePageFallbacks() > fallbacksBefore)
    GTEST_SKIP() << "the kernel had no huge page free";
  EXPECT_GE(AnonHugeKb(mapping), 2048) << mapping;
  for (const size_t size : {size_t{256} << 10, size_t{4} << 20}) {
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    const char* inside = static_cast<char*>(block) + size / 2;
    EXPECT_TRUE(HasFlag(MappingOf(inside), "hg")) << size << " bytes\n" << MappingOf(inside);
    std::free(block);
  }
  std::free(first);
}

}  // namespace
