// The desktop where there is no X display (another platform, or a session
// without one): no windows, so reading from an application and jumping
// report that the target's window is not found; the program's events still
// run in its waits.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/desktop.h"

namespace kivra {

// `pump` runs one step of the program's own event handling.
std::unique_ptr<IDesktop> CreateNullDesktop(std::function<void()> pump);

}  // namespace kivra
