#include "platform/desktop/null_desktop.h"
#include "platform/desktop/system_desktop.h"
#include "platform/desktop/x11_desktop.h"

namespace kivra {

std::unique_ptr<IDesktop> CreateSystemDesktop(std::function<void()> pump) {
  // Without a display (DISPLAY unset, a Wayland session without Xwayland)
  // there is nothing to drive; files and the clipboard still work.
  if (auto desktop = CreateX11Desktop(pump)) return desktop;
  return CreateNullDesktop(std::move(pump));
}

}  // namespace kivra
