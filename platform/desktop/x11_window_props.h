// Small helpers for reading X window properties and for surviving windows
// that vanish while they are looked at. Internal to the X11 desktop; no Xlib
// in this header (the display is forward-declared, ids are integers).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace kivra::x11 {

using XId = unsigned long;  // a window or an atom

// While alive, X errors (a window destroyed under our feet: BadWindow) are
// recorded instead of ending the program. Process-wide, so scopes must not
// overlap across threads; the program has one thread that talks to X.
class ErrorTrap {
 public:
  explicit ErrorTrap(_XDisplay* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Waits for the server to answer what was sent so far, then tells whether
  // any of it failed.
  bool Failed();

 private:
  _XDisplay* display_;
  int (*previous_)(_XDisplay*, void*);
};

XId InternAtom(_XDisplay* display, const char* name);

// A property of 32-bit items (WINDOW, ATOM, CARDINAL) as a list; empty when
// the window or the property is missing.
std::vector<unsigned long> ReadIdList(_XDisplay* display, XId window, XId property, XId type);

// A property of 8-bit items of the given type (0: any type), with its type.
struct TextProperty {
  std::string bytes;
  XId type = 0;
};
std::optional<TextProperty> ReadText(_XDisplay* display, XId window, XId property);

}  // namespace kivra::x11
