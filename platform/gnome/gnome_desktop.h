// The desktop on GNOME Shell under Wayland, for Kivra running as a Wayland
// client: windows listed, activated and kept above through Kivra's own shell
// extension (extension/), keys through Mutter's RemoteDesktop interface.
//
// What GNOME does not let a client see is answered honestly: no keys of the
// user's (UserHeldKeys says none are held) and no lock for the focus
// (LockFocus does nothing; the foreground is asked of the shell before every
// key instead).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop/desktop.h"

namespace kivra {

enum class GnomeDesktopProblem {
  kNone,
  kNoExtension,  // Kivra's extension does not answer: not installed or not enabled
  kNoKeyboard,   // Mutter's RemoteDesktop refused a session
};

// `pump` runs one step of the program's own event handling. nullptr, with
// the reason in `problem`, when the desktop cannot be driven. Needs a Qt
// application object (QtDBus).
std::unique_ptr<IDesktop> CreateGnomeDesktop(std::function<void()> pump,
                                             GnomeDesktopProblem* problem);

// Whether a window of this process has the focus, as the shell tells the
// desktop made above; nullopt when no window has it. The Wayland clipboard
// takes it for "in front" (WaylandClipboard::SetFocusCheck): Qt's own idea
// of it can be wrong for good after a quick focus change.
std::optional<bool> GnomeProgramHasFocus(IDesktop& desktop);

}  // namespace kivra
