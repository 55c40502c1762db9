// Owners for what Xlib hands out, so that every way out of a function gives
// it back: the display connection and any block Xlib allocated for a reply
// (property data, query-tree children, keyboard mappings, class hints).
// Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace kivra::x11 {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d != nullptr) XCloseDisplay(d);
  }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p != nullptr) XFree(p);
  }
};
// A block from Xlib, freed with XFree.
template <typename T>
using XBlock = std::unique_ptr<T, XFreeDeleter>;

// The two strings of a class hint, each Xlib's own allocation.
struct ClassHint {
  XClassHint hint{};
  ClassHint() = default;
  ClassHint(const ClassHint&) = delete;
  ClassHint& operator=(const ClassHint&) = delete;
  ~ClassHint() {
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
};

}  // namespace kivra::x11
