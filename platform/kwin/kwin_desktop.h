// The desktop on KDE Plasma under Wayland (KWin), for Kivra running as a
// Wayland client: windows listed, activated and kept above through Kivra's
// KWin script (kwin_script.h), keys through KWin's fake input
// (kwin_fake_input.h).
//
// KWin tells what Wayland keeps from ordinary clients: every window's
// process, and the active window, asked of KWin before every key. What it
// does not tell is answered honestly: no stacking order on Plasma 5 (the
// active window first, then the newest), no keys of the user's (UserHeldKeys
// says none are held), no lock for the focus (LockFocus does nothing).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"

namespace kivra {

enum class KWinDesktopProblem {
  kNone,
  kNoKWin,         // KWin is not on the session bus, or refused the script
  kNoFakeInput,    // neither KWin's fake input nor the portal's keyboard for this program
};

// `pump` runs one step of the program's own events (it must run Qt's: the
// script's calls arrive through them). nullptr, with `problem` set, when
// windows or keys cannot be had.
std::unique_ptr<IDesktop> CreateKWinDesktop(std::function<void()> pump,
                                            KWinDesktopProblem* problem = nullptr);

}  // namespace kivra
