/*
 * Answers KeyGate's focus question: which window is in front, and whether it belongs to the
 * target.
 */
#include "vbfunc/key_target.h"

namespace kivra {

bool BelongsToTarget(IDesktop& desktop, const KeyTarget& target, WindowId w) {
  if (w == 0) return false;
  if (w == target.window) return true;
  // Without the zero test, an unknown target process would match any window reporting process 0.
  return target.processId != 0 && desktop.WindowProcessId(w) == target.processId;
}

WindowId SettledForeground(IDesktop& desktop) {
  WindowId foreground = desktop.ForegroundWindow();
  const int64_t deadline = desktop.NowMs() + kForegroundSettleMs;
  while (foreground == 0 && desktop.NowMs() < deadline) {
    desktop.PumpStep();
    foreground = desktop.ForegroundWindow();
  }
  return foreground;
}

}  // namespace kivra
