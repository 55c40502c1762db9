// Finding another application's top-level window by its title (or by the
// process that owns it) and bringing it to the front, so that keystrokes
// typed next reach it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/desktop.h"
#include "vbfunc/key_target.h"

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
// How long it waits for the user to let go of the keys they hold (Shift of
// a Shift+click, an arrow key held in the list) before the window comes
// forward: a held key would combine with the keys sent next, or repeat
// into the target once it has the focus.
inline constexpr int64_t kKeyReleaseTimeoutMs = 5000;

enum class ActivationStatus {
  kActivated,
  kNotFound,       // no window matched
  kRefused,        // the window could not be asked to come forward (it is gone)
  kTimedOut,       // it never became the foreground window
  kKeysHeld,       // the user held keys for all of kKeyReleaseTimeoutMs
};

// The outcome of an activation and, once activated, the window the keys
// that follow are for (with its process), to be handed to SendKeyScript.
struct ActivatedWindow {
  ActivationStatus status = ActivationStatus::kNotFound;
  KeyTarget target;
  explicit operator bool() const { return status == ActivationStatus::kActivated; }
};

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
// title "- Name" that no title rule finds, by the class Name), waits until the user holds no key, restores it when
// minimised, brings it to the front and waits (pumping the program's
// events) until it is the foreground window.
ActivatedWindow ActivateAppWindow(IDesktop& desktop, const std::string& title,
                                  const std::string& className, uint32_t processId);

// The same for a window known by its id (the program's own window, coming
// back after it was away): no search, kNotFound only for id 0.
ActivatedWindow ActivateWindow(IDesktop& desktop, WindowId window);

// Waits (events pumped) until the user holds no key; false when they still
// do after `timeoutMs`.
bool WaitForKeysReleased(IDesktop& desktop, int64_t timeoutMs);

}  // namespace kivra
