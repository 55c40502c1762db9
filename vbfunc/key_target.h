// Which windows may receive the keys of a script: the window that was
// brought to the front for it, and any window of the same process (an
// editor's find dialog may be a top-level window of its own).
#pragma once

#include <cstdint>

#include "platform/desktop/desktop.h"

namespace kivra {

struct KeyTarget {
  WindowId window = 0;     // 0: no window was chosen; the foreground is not checked
  uint32_t processId = 0;  // 0: unknown; only `window` itself then counts
};

// How long a foreground of "no window" (the window manager between two
// windows, a dialog opening) is waited for to settle before it counts as
// another window.
inline constexpr int64_t kForegroundSettleMs = 1000;

// Whether `w` is the target's window or a window of its process.
bool BelongsToTarget(IDesktop& desktop, const KeyTarget& target, WindowId w);

// The foreground window; while it is no window it is asked again (events
// pumped) for up to kForegroundSettleMs. 0 when it stays no window.
WindowId SettledForeground(IDesktop& desktop);

}  // namespace kivra
