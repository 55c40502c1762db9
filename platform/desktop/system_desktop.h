// The desktop this program drives, chosen at run time from the session (see
// system_desktop_choice.h): the X11 one on an X server, the wlroots one under
// sway and other wlroots compositors, a desktop that says it is not driven
// under another Wayland compositor, the null desktop without any display.
// The build decides which drivers exist (KIVRA_X11, KIVRA_WAYLAND), so
// callers never name one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/system_desktop_choice.h"

namespace kivra {

// `pump` runs one step of the program's own event handling. Never null.
// `qtPlatform` is QGuiApplication::platformName() ("" without Qt: the
// session's variables decide). `chosen`, when given, receives the choice.
std::unique_ptr<IDesktop> CreateSystemDesktop(std::function<void()> pump,
                                              const std::string& qtPlatform = "",
                                              DesktopChoice* chosen = nullptr);

// Where the chosen desktop can tell whether a window of this process has
// the focus (true, false; nullopt when it cannot say), the check that asks
// it of `desktop` (which must outlive it); else an empty function. The
// Wayland clipboard believes it over Qt (WaylandClipboard::SetFocusCheck).
std::function<std::optional<bool>()> ProgramFocusCheck(IDesktop& desktop,
                                                       const DesktopChoice& chosen);

// The facts of this process's session, with `qtPlatform` as given.
SessionFacts SessionFactsFromEnvironment(const std::string& qtPlatform);

}  // namespace kivra
