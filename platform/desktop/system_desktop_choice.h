// Which desktop driver fits the session Kivra runs in: decided from what Qt
// runs on, the session's variables and, on Wayland, what the compositor
// offers. Plain data in, plain data out, so the rules are tested as a table.
#pragma once

#include <string>

namespace kivra {

// What the program saw of its session.
struct SessionFacts {
  std::string qtPlatform;      // QGuiApplication::platformName(); "" without Qt
  std::string waylandDisplay;  // $WAYLAND_DISPLAY
  std::string x11Display;      // $DISPLAY
  std::string currentDesktop;  // $XDG_CURRENT_DESKTOP, e.g. "sway", "GNOME", "KDE"
  // The compositor offers the wlroots window list and the virtual keyboard
  // (zwlr_foreign_toplevel_manager_v1 and zwp_virtual_keyboard_manager_v1).
  bool wlrootsProtocols = false;
};

enum class DesktopKind {
  kNone,      // no windows to drive (no display, or a platform without one)
  kX11,       // an X server: EWMH windows and XTest keys
  kWlroots,   // sway and other wlroots compositors
  kGnome,     // GNOME Shell on Wayland
  kKde,       // KWin on Wayland
  kWaylandOther,  // a Wayland compositor no driver knows
};

struct DesktopChoice {
  DesktopKind kind = DesktopKind::kNone;
  // How the desktop is named to the user ("sway", "GNOME (Wayland)", …).
  std::string name;
  // Qt runs through XWayland inside a Wayland session: X11 keys then reach
  // only the session's X11 windows.
  bool throughXWayland = false;
};

DesktopChoice ChooseDesktop(const SessionFacts& facts);

// Whether the facts say Kivra runs as a Wayland client.
bool IsWaylandPlatform(const std::string& qtPlatform);

// The Qt platform to ask for before the application starts: "wayland" when
// a Wayland display is there and the user has not chosen a platform (Qt
// would otherwise take XWayland where the session type is unset), else ""
// (leave Qt's choice). Never a fallback to xcb: XTest through XWayland
// reaches no Wayland window, so that must not happen unnoticed.
std::string QtPlatformToRequest(const std::string& requestedPlatform,
                                const std::string& waylandDisplay);

}  // namespace kivra
