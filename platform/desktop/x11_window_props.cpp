/*
 * Fetches a window property in a single request and copies it into a C++ value, under an error
 * trap so that a window destroyed meanwhile gives an empty result. ReadIdList insists on the
 * caller's type and 32-bit items; ReadText takes 8-bit items of whatever type and reports that
 * type.
 */
#include "platform/desktop/x11_window_props.h"

#include <X11/Xatom.h>

#include "platform/desktop/x11_error_trap.h"
#include "platform/desktop/x11_handles.h"

namespace kivra::x11 {

std::vector<unsigned long> ReadIdList(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  ErrorTrap trap(display);
  // The length counts 32-bit units, so 1 << 20 allows 4 MiB.
  const int status = XGetWindowProperty(display, window, property, 0, 1 << 20, False, type,
                                        &actualType, &format, &count, &after, &raw);
  const XBlock<unsigned char> data(raw);
  // On a type mismatch Xlib still returns Success, but with no items, hence the comparison of
  // types.
  if (status != Success || trap.Failed() || data == nullptr || format != 32 || actualType != type)
    return {};
  // Xlib hands 32-bit items back as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  return std::vector<unsigned long>(items, items + count);
}

std::optional<TextProperty> ReadText(Display* display, Window window, Atom property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  ErrorTrap trap(display);
  const int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False,
                                        AnyPropertyType, &actualType, &format, &count, &after, &raw);
  const XBlock<unsigned char> data(raw);
  // None as the type means that the property does not exist.
  if (status != Success || trap.Failed() || data == nullptr || actualType == None || format != 8)
    return std::nullopt;
  return TextProperty{std::string(reinterpret_cast<const char*>(data.get()), count), actualType};
}

}  // namespace kivra::x11
