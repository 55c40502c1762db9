// Finding another application's top-level window by its title (or by the
// process that owns it) and bringing it to the front, so that keystrokes
// typed next reach it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/desktop.h"

namespace kivra {

// The search of one ActivateAppWindow call.
struct TApp {
  WindowId window = 0;         // the window found; 0 until one matches
  uint32_t processId = 0;      // matched when title is empty
  std::string title;           // code page 932; empty: match by process id
};

// How long the activation waits for the window to be reported as the
// foreground window before it gives up.
inline constexpr int64_t kActivationTimeoutMs = 3000;

// Looks at one top-level window for the search in `app`: in title mode by
// the prefix rule, then the dash-suffix rule; in process mode by the owning
// process. Stores a match in app->window and returns false (stop), else true.
bool MatchWindowProc(IDesktop& desktop, WindowId window, TApp* app);

// The first window, from the top, whose whole title equals `title` and whose
// class equals `className`, ignoring letter case; an empty argument matches
// any. 0 when there is none.
WindowId FindWindowExact(IDesktop& desktop, const std::string& className,
                         const std::string& title);

// Finds the window (by the exact title, then the title rules, then, for a
// title "- Name" that no title rule finds, by the class Name), restores it
// when minimised, brings it to the front and waits (pumping the program's
// events) until it is the foreground window.
// False when no window matched, the request failed or the wait ran out.
bool ActivateAppWindow(IDesktop& desktop, const std::string& title,
                       const std::string& className, uint32_t processId);

}  // namespace kivra
