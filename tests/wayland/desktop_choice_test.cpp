// Which desktop driver a session gets, for the sessions users have: the
// table is the rule.
#include <gtest/gtest.h>

#include "platform/desktop/system_desktop_choice.h"

namespace kivra {
namespace {

// The facts are filled by position, in the order given above the table; two neighbouring strings
// swapped there would still compile.
struct Case {
  const char* what;
  SessionFacts facts;
  DesktopKind kind;
  // The part before " (Wayland)" comes from the desktop's own name, taken as "GNOME" out of
  // "ubuntu:GNOME". "wlroots" stands in where a compositor has the protocols but gives no name.
  const char* name;
  // True in one row only: Qt runs on xcb while WAYLAND_DISPLAY is set. The xcb choice there also
  // outweighs the wlroots protocols being present.
  bool throughXWayland;
};

class DesktopChoiceTest : public ::testing::TestWithParam<Case> {};

// In a Wayland session the wlroots protocols lead to kWlroots, and without them the desktop name
// decides. With no Qt platform the display variables decide: WAYLAND_DISPLAY comes before DISPLAY,
// and with neither the kind is kNone and the name is empty. Offscreen likewise gets X11 if DISPLAY
// is set.
TEST_P(DesktopChoiceTest, PicksTheDriverThatFitsTheSession) {
  const Case& c = GetParam();
  const DesktopChoice chosen = ChooseDesktop(c.facts);
  EXPECT_EQ(chosen.kind, c.kind) << c.what;
  EXPECT_EQ(chosen.name, c.name) << c.what;
  EXPECT_EQ(chosen.throughXWayland, c.throughXWayland) << c.what;
}

using K = DesktopKind;
// {qtPlatform, WAYLAND_DISPLAY, DISPLAY, XDG_CURRENT_DESKTOP, wlroots protocols}
const Case kCases[] = {
    {"an X11 session", {"xcb", "", ":0", "XFCE", false}, K::kX11, "X11", false},
    {"an X11 session without a desktop name", {"xcb", "", ":1", "", false}, K::kX11, "X11", false},
    {"sway, Kivra as a Wayland client", {"wayland", "wayland-1", "", "sway", true},
     K::kWlroots, "sway (Wayland)", false},
    {"sway with Xwayland beside it", {"wayland", "wayland-1", ":0", "sway", true},
     K::kWlroots, "sway (Wayland)", false},
    {"a wlroots compositor that names no desktop", {"wayland", "wayland-0", "", "", true},
     K::kWlroots, "wlroots (Wayland)", false},
    {"the EGL variant of Qt's platform", {"wayland-egl", "wayland-0", "", "Hyprland", true},
     K::kWlroots, "Hyprland (Wayland)", false},
    {"GNOME on Wayland", {"wayland", "wayland-0", ":0", "GNOME", false}, K::kGnome,
     "GNOME (Wayland)", false},
    {"Ubuntu's GNOME names itself twice", {"wayland", "wayland-0", "", "ubuntu:GNOME", false},
     K::kGnome, "GNOME (Wayland)", false},
    {"Plasma on Wayland", {"wayland", "wayland-0", "", "KDE", false}, K::kKde,
     "KDE Plasma (Wayland)", false},
    {"a compositor without the wlroots protocols", {"wayland", "wayland-0", "", "weston", false},
     K::kWaylandOther, "weston (Wayland)", false},
    {"a compositor that names nothing and offers nothing", {"wayland", "wayland-0", "", "", false},
     K::kWaylandOther, "Wayland", false},
    {"the user chose XWayland in a Wayland session", {"xcb", "wayland-0", ":0", "sway", true},
     K::kX11, "X11", true},
    {"no Qt, a Wayland session", {"", "wayland-1", ":0", "sway", true}, K::kWlroots,
     "sway (Wayland)", false},
    {"no Qt, an X11 session", {"", "", ":0", "", false}, K::kX11, "X11", false},
    {"no Qt, no display", {"", "", "", "", false}, K::kNone, "", false},
    {"offscreen beside an X display (tests)", {"offscreen", "", ":5", "", false}, K::kX11, "X11",
     false},
    {"offscreen without a display", {"offscreen", "", "", "", false}, K::kNone, "", false},
};

// Each row of the table runs as a test of its own, so one wrong choice does not hide the others.
INSTANTIATE_TEST_SUITE_P(Sessions, DesktopChoiceTest, ::testing::ValuesIn(kCases));

// "wayland" is the answer only if nothing was requested and a Wayland display exists. An empty
// answer means that nothing is to be requested, so even an explicit "wayland" gives an empty one.
TEST(QtPlatformToRequest, AsksForWaylandOnlyInAWaylandSessionWithoutAChoice) {
  struct Row {
    const char *requested, *waylandDisplay, *expected;
  };
  const Row rows[] = {
      {"", "wayland-0", "wayland"},  // Qt would take XWayland where XDG_SESSION_TYPE is unset
      {"", "", ""},                   // an X11 session: Qt's own choice
      {"xcb", "wayland-0", ""},       // the user's choice stands
      {"offscreen", "wayland-0", ""},
      {"wayland", "wayland-0", ""},
  };
  // All rows share one test, so the message prints both inputs to tell which row failed.
  for (const Row& r : rows)
    EXPECT_EQ(QtPlatformToRequest(r.requested, r.waylandDisplay), r.expected)
        << "QT_QPA_PLATFORM='" << r.requested << "' WAYLAND_DISPLAY='" << r.waylandDisplay << "'";
}

}  // namespace
}  // namespace kivra
