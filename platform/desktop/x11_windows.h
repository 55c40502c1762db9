// The window side of the X11 desktop: the EWMH window list and activation
// (plain raise and focus without a window manager), titles, classes, owning
// processes, minimised state and the always-on-top band. Internal to the
// X11 desktop.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/x11_atoms.h"

namespace kivra::x11 {

class Windows {
 public:
  Windows(Display* display, const Atoms& atoms);

  std::vector<Window> TopDown();
  std::string Title(Window w);  // code page 932, at most 254 bytes
  std::string Class(Window w);
  uint32_t ProcessId(Window w);
  bool IsMinimized(Window w);
  void Restore(Window w);
  bool BringToFront(Window w);
  Window Foreground();
  bool SetAbove(Window w, bool above);

 private:
  bool HasWindowManager();
  Window TopLevelOf(Window w);

  Display* dpy_;
  const Atoms& atoms_;
  Window root_;
};

}  // namespace kivra::x11
