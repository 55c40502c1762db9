#include "vbfunc/script_stop.h"

#include <atomic>

namespace kivra {
namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestScriptStop() noexcept { g_stopRequested.store(true, std::memory_order_relaxed); }

bool ScriptStopRequested() noexcept { return g_stopRequested.load(std::memory_order_relaxed); }

}  // namespace kivra
