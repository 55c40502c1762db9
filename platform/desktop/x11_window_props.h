// Reading X window properties of windows that may vanish while they are
// looked at. Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace kivra::x11 {

// A property of 32-bit items (WINDOW, ATOM, CARDINAL) as a list; empty when
// the window or the property is missing.
std::vector<unsigned long> ReadIdList(Display* display, Window window, Atom property, Atom type);

// A property of 8-bit items of any type, with its type.
struct TextProperty {
  std::string bytes;
  Atom type = None;
};
std::optional<TextProperty> ReadText(Display* display, Window window, Atom property);

}  // namespace kivra::x11
