#include "vbfunc/key_target.h"

namespace kivra {

bool BelongsToTarget(IDesktop& desktop, const KeyTarget& target, WindowId w) {
  if (w == 0) return false;
  if (w == target.window) return true;
  return target.processId != 0 && desktop.WindowProcessId(w) == target.processId;
}

bool TargetHasFocus(IDesktop& desktop, const KeyTarget& target) {
  if (target.window == 0) return true;
  WindowId foreground = desktop.ForegroundWindow();
  if (foreground == 0) {
    const int64_t deadline = desktop.NowMs() + kForegroundSettleMs;
    while (foreground == 0 && desktop.NowMs() < deadline) {
      desktop.PumpStep();
      foreground = desktop.ForegroundWindow();
    }
  }
  return BelongsToTarget(desktop, target, foreground);
}

}  // namespace kivra
