// While an ErrorTrap is alive, X errors on its display (a window destroyed
// under our feet: BadWindow) are recorded in it instead of ending the
// program. Traps nest: the innermost one alive takes the errors of the
// requests made in its lifetime, and an outer trap keeps what it had seen.
// One thread talks to X, so the chain of traps is per thread.
// Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>

namespace kivra::x11 {

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server to answer what was sent so far, then tells whether
  // any of it failed.
  bool Failed();

 private:
  static int Record(Display* display, XErrorEvent* event);

  Display* display_;
  bool failed_ = false;
  ErrorTrap* outer_;
  XErrorHandler previousHandler_ = nullptr;
};

}  // namespace kivra::x11
