// What a search does when its worker threads fail: a thread the system
// refuses, or a worker that runs out of memory. Both are injected at the
// system's own seams (pthread_create and operator new are replaced in this
// executable), so the code under test meets the real exceptions.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "grep/tgrep.h"

namespace {

std::atomic<bool> refuseThreads{false};
std::atomic<int> threadsRefused{0};
std::atomic<bool> failWorkerAllocations{false};
std::thread::id mainThread;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (refuseThreads.load()) {
    ++threadsRefused;
    return EAGAIN;
  }
  return real(thread, attr, start, arg);
}

// The pair works through malloc and free, as the library's own does; the
// compiler cannot see that and warns about the pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (failWorkerAllocations.load(std::memory_order_relaxed) &&
      std::this_thread::get_id() != mainThread)
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace kivra::test {
namespace {

// Enough lines for several pieces per thread at a small piece size.
std::string ManyLines() {
  std::string doc;
  for (int i = 0; i < 200000; ++i) doc += i % 7 == 0 ? "#見出し\r\n" : "本文の行です\r\n";
  return doc;
}

GrepScanOptions FourThreads() {
  GrepScanOptions o;
  o.threads = 4;
  o.minChunkBytes = 64 << 10;
  return o;
}

int CountMatches(const std::string& doc, const GrepScanOptions& options) {
  TGrepSet set({"^#"});
  int found = 0;
  set.RunLines(doc, options, [&](int32_t, std::string_view, uint32_t) { ++found; });
  return found;
}

struct Injection {
  std::atomic<bool>& flag;
  explicit Injection(std::atomic<bool>& f) : flag(f) { flag = true; }
  ~Injection() { flag = false; }
};

TEST(WorkerFailure, ThreadsTheSystemRefusesLeaveTheWorkToTheCallingThread) {
  const std::string doc = ManyLines();
  const int expected = CountMatches(doc, GrepScanOptions{});
  int found = 0;
  {
    const Injection refuse(refuseThreads);
    found = CountMatches(doc, FourThreads());
  }
  EXPECT_GT(threadsRefused.load(), 0);  // the injection was met
  EXPECT_EQ(found, expected);
  EXPECT_EQ(CountMatches(doc, FourThreads()), expected);  // and threads work again
}

TEST(WorkerFailure, AWorkerOutOfMemoryIsTheRunsError) {
  mainThread = std::this_thread::get_id();
  const std::string doc = ManyLines();
  const int expected = CountMatches(doc, GrepScanOptions{});
  {
    const Injection fail(failWorkerAllocations);
    EXPECT_THROW(CountMatches(doc, FourThreads()), std::bad_alloc);
  }
  EXPECT_EQ(CountMatches(doc, FourThreads()), expected);
}

}  // namespace
}  // namespace kivra::test
