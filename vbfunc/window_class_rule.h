// A last resort for finding an editor whose window title no title rule can
// find: KWrite ends its title with an em dash, Emacs with its host name, and
// featherpad shows the bare path. A requested title of the dash-suffix form
// "- Name" then finds the window whose class (WM_CLASS) is Name.
#pragma once

#include <string>

#include "platform/desktop/desktop.h"

namespace kivra {

// The class that a requested title names: its text after the leading "-"
// and the blanks that follow it, trailing blanks removed; "" when the title
// does not begin with the half-width "-" or names nothing.
std::string ClassNamedByTitle(const std::string& requestedTitle);

// The topmost window whose class equals the one the requested title names,
// ignoring the case of ASCII letters; 0 when none does or the title names
// no class. Meant only for after every title rule has failed.
WindowId FindWindowByNamedClass(IDesktop& desktop, const std::string& requestedTitle);

}  // namespace kivra
