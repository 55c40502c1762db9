/*
 * Turns a fixed table of atom names into an Atoms value with one XInternAtoms request, then stores
 * each returned atom in the field paired with its name.
 */
#include "platform/desktop/x11_atoms.h"

#include <array>
#include <utility>

namespace kivra::x11 {

Atoms Atoms::Intern(Display* display) {
  Atoms a;
  // Names and fields side by side, so that one cannot drift from the other.
  const std::array<std::pair<const char*, Atom*>, 11> table{{
      {"_NET_CLIENT_LIST_STACKING", &a.netClientListStacking},
      {"_NET_ACTIVE_WINDOW", &a.netActiveWindow},
      {"_NET_WM_NAME", &a.netWmName},
      {"UTF8_STRING", &a.utf8String},
      {"WM_STATE", &a.wmState},
      {"_NET_WM_STATE", &a.netWmState},
      {"_NET_WM_STATE_HIDDEN", &a.netWmStateHidden},
      {"_NET_WM_STATE_ABOVE", &a.netWmStateAbove},
      {"_NET_WM_PID", &a.netWmPid},
      {"_NET_SUPPORTED", &a.netSupported},
      {"_NET_SUPPORTING_WM_CHECK", &a.netSupportingWmCheck},
  }};
  std::array<char*, table.size()> names{};
  for (size_t i = 0; i < table.size(); ++i) names[i] = const_cast<char*>(table[i].first);
  std::array<Atom, table.size()> atoms{};
  // False lets the server create names it does not know yet, so a lookup does not depend on a
  // window manager having used them. Results keep the order of the names.
  XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
  for (size_t i = 0; i < table.size(); ++i) *table[i].second = atoms[i];
  return a;
}

}  // namespace kivra::x11
