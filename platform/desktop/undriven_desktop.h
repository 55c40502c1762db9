// The desktop of a session Kivra has no driver for (a Wayland compositor
// without the protocols it uses): no windows and no keys, like the null
// desktop, but it knows the desktop's name so that reading from an
// application and jumping can say in one message what does work there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"

namespace kivra {

// Why the desktop is not driven, which decides what the user is told.
enum class UndrivenReason {
  kNoDriver,           // no driver for this desktop
  kKeysRefused,        // KWin: the driver fits, but the compositor refused this program its keys
  kGnomeExtensionOff,  // GNOME: Kivra's shell extension is not enabled (or not loaded yet)
};

std::unique_ptr<IDesktop> CreateUndrivenDesktop(std::function<void()> pump, std::string name,
                                                UndrivenReason reason = UndrivenReason::kNoDriver);

// The desktop's name when `desktop` is one Kivra cannot drive; "" for every
// other desktop (a driven one, or the null desktop of a session without a
// display at all).
std::string UndrivenDesktopName(IDesktop& desktop);
// Why an undriven desktop is not driven; kNoDriver for every other desktop.
UndrivenReason UndrivenDesktopReason(IDesktop& desktop);

}  // namespace kivra
