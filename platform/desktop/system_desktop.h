// The desktop this build drives: the X11 one when it was built with X11 and
// a display can be opened, else the null desktop. The build chooses the
// backend (KIVRA_X11), so callers never name X11.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/desktop.h"

namespace kivra {

// `pump` runs one step of the program's own event handling. Never null.
std::unique_ptr<IDesktop> CreateSystemDesktop(std::function<void()> pump);

}  // namespace kivra
