// The one place that knows which drivers this build has. A driver for
// another desktop family is one more case here and one more factory.
#include <cstdlib>

#include "platform/desktop/null_desktop.h"
#include "platform/desktop/system_desktop.h"
#include "platform/desktop/undriven_desktop.h"
#ifdef KIVRA_HAVE_X11
#include "platform/desktop/x11_desktop.h"
#endif
#ifdef KIVRA_HAVE_WLROOTS
#include "platform/wayland/wlroots_desktop.h"
#endif
#ifdef KIVRA_HAVE_KWIN
#include "platform/kwin/kwin_desktop.h"
#endif
#ifdef KIVRA_HAVE_GNOME
#include "platform/gnome/gnome_desktop.h"
#endif

namespace kivra {
namespace {

// An unset variable reads as an empty string, which ChooseDesktop takes for absent; building a
// string from getenv's null would be undefined.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// wlrootsProtocols stays false here, since these variables cannot tell; CreateSystemDesktop fills
// it in by trying the driver.
SessionFacts SessionFactsFromEnvironment(const std::string& qtPlatform) {
  SessionFacts facts;
  facts.qtPlatform = qtPlatform;
  facts.waylandDisplay = Env("WAYLAND_DISPLAY");
  facts.x11Display = Env("DISPLAY");
  facts.currentDesktop = Env("XDG_CURRENT_DESKTOP");
  return facts;
}

std::unique_ptr<IDesktop> CreateSystemDesktop(std::function<void()> pump,
                                              const std::string& qtPlatform,
                                              DesktopChoice* chosen) {
  SessionFacts facts = SessionFactsFromEnvironment(qtPlatform);
  std::unique_ptr<IDesktop> wlroots;
#ifdef KIVRA_HAVE_WLROOTS
  // Asking the compositor what it offers is the only reliable test: sway,
  // labwc, Hyprland … name themselves differently or not at all.
  if (IsWaylandPlatform(qtPlatform) || (qtPlatform.empty() && !facts.waylandDisplay.empty())) {
    // The probe is the driver itself, kept for the switch below. pump is passed on without a move
    // because a later factory may still need it.
    wlroots = CreateWlrootsDesktop(pump);
    facts.wlrootsProtocols = wlroots != nullptr;
  }
#endif
  const DesktopChoice choice = ChooseDesktop(facts);
  // Reports the choice, not the outcome: it still says kX11 when the X11 driver cannot be created
  // and the null desktop is returned.
  if (chosen != nullptr) *chosen = choice;
  switch (choice.kind) {
    case DesktopKind::kX11:
#ifdef KIVRA_HAVE_X11
      if (auto x11 = CreateX11Desktop(pump)) return x11;
#endif
      break;
    case DesktopKind::kWlroots:
      // kWlroots is chosen only after the probe succeeded. A session named GNOME or KDE gets its
      // own case even then, and the probed driver is destroyed on return.
      if (wlroots) return wlroots;
      break;
    case DesktopKind::kGnome: {
#ifdef KIVRA_HAVE_GNOME
      GnomeDesktopProblem problem = GnomeDesktopProblem::kNone;
      if (auto gnome = CreateGnomeDesktop(pump, &problem)) return gnome;
      // Only a missing extension has its own reason here; after any other failure the default,
      // kNoDriver, is used below.
      if (problem == GnomeDesktopProblem::kNoExtension)
        return CreateUndrivenDesktop(std::move(pump), choice.name, UndrivenReason::kGnomeExtensionOff);
#endif
      return CreateUndrivenDesktop(std::move(pump), choice.name);
    }
    case DesktopKind::kKde:
#ifdef KIVRA_HAVE_KWIN
      {
        KWinDesktopProblem problem = KWinDesktopProblem::kNone;
        if (auto kwin = CreateKWinDesktop(pump, &problem)) return kwin;
        if (problem == KWinDesktopProblem::kNoFakeInput)
          return CreateUndrivenDesktop(std::move(pump), choice.name, UndrivenReason::kKeysRefused);
      }
#endif
      return CreateUndrivenDesktop(std::move(pump), choice.name);
    case DesktopKind::kWaylandOther:
      return CreateUndrivenDesktop(std::move(pump), choice.name);
    case DesktopKind::kNone:
      break;
  }
  // Reached without a display, and when the X11 driver is not in the build or could not be
  // created.
  return CreateNullDesktop(std::move(pump));
}

std::function<std::optional<bool>()> ProgramFocusCheck(IDesktop& desktop,
                                                       const DesktopChoice& chosen) {
#ifdef KIVRA_HAVE_GNOME
  // An undriven GNOME (no extension) knows no foreground window: nullopt.
  if (chosen.kind == DesktopKind::kGnome) return [&desktop] { return GnomeProgramHasFocus(desktop); };
#else
  (void)desktop;
  (void)chosen;
#endif
  // An empty function rather than one that returns nullopt, so the caller can test whether there
  // is a check at all.
  return {};
}

}  // namespace kivra
