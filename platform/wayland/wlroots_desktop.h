// The desktop on sway and other wlroots compositors, for Kivra running as a
// Wayland client: windows listed and activated through the foreign toplevel
// protocol, keys through a virtual keyboard of Kivra's own, the band above
// the others through sway's IPC where sway runs.
//
// What Wayland does not let a client see is answered honestly: there is no
// stacking order (windows come in the order they were last activated), no
// process of a window (0: only the activated window itself takes keys), no
// keys of the user's (UserHeldKeys says none are held) and no lock for the
// focus (LockFocus does nothing; the foreground is asked of the compositor
// before every key instead).
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/desktop.h"

namespace kivra {

// `pump` runs one step of the program's own event handling. nullptr when
// the compositor (at $WAYLAND_DISPLAY) lacks the window list or the virtual
// keyboard.
std::unique_ptr<IDesktop> CreateWlrootsDesktop(std::function<void()> pump);

}  // namespace kivra
