#include "platform/desktop/system_desktop_choice.h"

#include <algorithm>
#include <cctype>

namespace kivra {
namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME"); names are
// compared without case.
bool NamesDesktop(const std::string& list, const std::string& wanted) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    if (item.size() == wanted.size() &&
        std::equal(item.begin(), item.end(), wanted.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
    start = end + 1;
  }
  return false;
}

DesktopChoice WaylandChoice(const SessionFacts& f) {
  if (NamesDesktop(f.currentDesktop, "GNOME")) return {DesktopKind::kGnome, "GNOME (Wayland)", false};
  if (NamesDesktop(f.currentDesktop, "KDE")) return {DesktopKind::kKde, "KDE Plasma (Wayland)", false};
  if (f.wlrootsProtocols) {
    const std::string name = f.currentDesktop.empty() ? "wlroots" : f.currentDesktop;
    return {DesktopKind::kWlroots, name + " (Wayland)", false};
  }
  const std::string name = f.currentDesktop.empty() ? "Wayland" : f.currentDesktop + " (Wayland)";
  return {DesktopKind::kWaylandOther, name, false};
}

}  // namespace

bool IsWaylandPlatform(const std::string& qtPlatform) {
  return qtPlatform.rfind("wayland", 0) == 0;  // "wayland", "wayland-egl"
}

DesktopChoice ChooseDesktop(const SessionFacts& f) {
  if (IsWaylandPlatform(f.qtPlatform)) return WaylandChoice(f);
  if (f.qtPlatform == "xcb") {
    // The user chose X11 inside a Wayland session: it works for the
    // session's X11 windows only, and the caller says so.
    return {DesktopKind::kX11, "X11", !f.waylandDisplay.empty()};
  }
  if (f.qtPlatform.empty()) {
    // A program without Qt (a tool, a test): the session decides.
    if (!f.waylandDisplay.empty()) return WaylandChoice(f);
    if (!f.x11Display.empty()) return {DesktopKind::kX11, "X11", false};
    return {DesktopKind::kNone, "", false};
  }
  // offscreen, minimal, vnc …: no window of Kivra's is on a desktop, but an
  // X display given beside it is still driven, as before.
  if (!f.x11Display.empty()) return {DesktopKind::kX11, "X11", false};
  return {DesktopKind::kNone, "", false};
}

std::string QtPlatformToRequest(const std::string& requestedPlatform,
                                const std::string& waylandDisplay) {
  if (!requestedPlatform.empty() || waylandDisplay.empty()) return "";
  return "wayland";
}

}  // namespace kivra
