// The atoms the X11 desktop speaks, interned once per connection in one
// round trip. Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>

namespace kivra::x11 {

struct Atoms {
  Atom netClientListStacking = None;
  Atom netActiveWindow = None;
  Atom netWmName = None;
  Atom utf8String = None;
  Atom wmState = None;
  Atom netWmState = None;
  Atom netWmStateHidden = None;
  Atom netWmStateAbove = None;
  Atom netWmPid = None;
  Atom netSupported = None;
  Atom netSupportingWmCheck = None;

  static Atoms Intern(Display* display);
};

}  // namespace kivra::x11
