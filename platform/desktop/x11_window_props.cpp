#include "platform/desktop/x11_window_props.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kivra::x11 {
namespace {

bool g_errorSeen = false;

int RecordError(Display*, XErrorEvent*) {
  g_errorSeen = true;
  return 0;
}

// Frees what XGetWindowProperty allocated on every way out.
struct PropertyData {
  unsigned char* data = nullptr;
  ~PropertyData() {
    if (data != nullptr) XFree(data);
  }
};

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  g_errorSeen = false;
  previous_ = reinterpret_cast<int (*)(_XDisplay*, void*)>(XSetErrorHandler(RecordError));
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return g_errorSeen;
}

XId InternAtom(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

std::vector<unsigned long> ReadIdList(Display* display, XId window, XId property, XId type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  PropertyData p;
  ErrorTrap trap(display);
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType,
                         &format, &count, &after, &p.data) != Success ||
      trap.Failed() || p.data == nullptr || format != 32 || actualType != type)
    return {};
  // Xlib hands 32-bit items back as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(p.data);
  return std::vector<unsigned long>(items, items + count);
}

std::optional<TextProperty> ReadText(Display* display, XId window, XId property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  PropertyData p;
  ErrorTrap trap(display);
  if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType,
                         &actualType, &format, &count, &after, &p.data) != Success ||
      trap.Failed() || p.data == nullptr || actualType == None || format != 8)
    return std::nullopt;
  return TextProperty{std::string(reinterpret_cast<const char*>(p.data), count), actualType};
}

}  // namespace kivra::x11
