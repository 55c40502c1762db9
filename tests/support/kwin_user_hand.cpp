/*
 * Sends left clicks to KWin over a Wayland connection of its own. Open connects, lets the registry
 * callback bind the fake-input global into Parts, and authenticates before anything can be
 * clicked. Click then uses the same Parts to send motion, press and release in turn, with a
 * roundtrip after each step.
 */
#include "tests/support/kwin_user_hand.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace kivra::kwinsession {
namespace {

constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr uint32_t kAbsoluteSince = 3;   // pointer_motion_absolute

}  // namespace

struct KWinUserHand::Parts {
  wl_display* display = nullptr;
  org_kde_kwin_fake_input* input = nullptr;
  uint32_t version = 0;

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto* p = static_cast<Parts*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && p->input == nullptr) {
      // Binds at most version 3: a server offering 5 gives 3, one offering 2 gives 2, which Open
      // then turns down.
      p->version = std::min(version, kAbsoluteSince);
      p->input = static_cast<org_kde_kwin_fake_input*>(
          wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, p->version));
    }
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

std::unique_ptr<KWinUserHand> KWinUserHand::Open() {
  std::unique_ptr<KWinUserHand> hand(new KWinUserHand);
  hand->parts_ = std::make_unique<Parts>();
  Parts& p = *hand->parts_;
  p.display = wl_display_connect(nullptr);
  if (p.display == nullptr) return nullptr;
  // Static because libwayland keeps the pointer to the listener, not a copy.
  static const wl_registry_listener listener = {&Parts::Global, &Parts::GlobalRemove};
  wl_registry* registry = wl_display_get_registry(p.display);
  wl_registry_add_listener(registry, &listener, &p);
  // Global runs inside this roundtrip, so p.input is settled only after it.
  wl_display_roundtrip(p.display);
  if (p.input == nullptr || p.version < kAbsoluteSince) return nullptr;
  org_kde_kwin_fake_input_authenticate(p.input, "Kivra tests", "the user's clicks");
  if (wl_display_roundtrip(p.display) < 0) return nullptr;
  return hand;
}

KWinUserHand::~KWinUserHand() {
  if (parts_ && parts_->display != nullptr) wl_display_disconnect(parts_->display);
}

bool KWinUserHand::Click(int x, int y) {
  Parts& p = *parts_;
  // Wayland fixed-point numbers carry 8 fraction bits, so x = 10 goes out as 2560.
  org_kde_kwin_fake_input_pointer_motion_absolute(p.input, wl_fixed_from_int(x), wl_fixed_from_int(y));
  if (wl_display_roundtrip(p.display) < 0) return false;
  org_kde_kwin_fake_input_button(p.input, kLeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
  if (wl_display_roundtrip(p.display) < 0) return false;
  org_kde_kwin_fake_input_button(p.input, kLeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
  return wl_display_roundtrip(p.display) >= 0;
}

}  // namespace kivra::kwinsession
