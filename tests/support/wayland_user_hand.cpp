/*
 * Plays a mouse to the compositor through a virtual pointer. Open() connects, gathers the seat and
 * the pointer manager from the registry and creates the pointer; Click() then sends its events
 * over the same connection, which the destructor closes.
 */
#include "tests/support/wayland_user_hand.h"

#include <wayland-client.h>

#include <cstring>
#include <ctime>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace kivra::swaysession {
namespace {

constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT

// Event times are 32-bit milliseconds, so the value wraps after about 49.7 days of uptime.
uint32_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

struct UserHand::Parts {
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    auto* p = static_cast<Parts*>(data);
    // The first seat announced is kept; later ones are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && p->seat == nullptr)
      p->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
      p->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

std::unique_ptr<UserHand> UserHand::Open() {
  std::unique_ptr<UserHand> hand(new UserHand);
  hand->parts_ = std::make_unique<Parts>();
  Parts& p = *hand->parts_;
  p.display = wl_display_connect(nullptr);
  if (p.display == nullptr) return nullptr;
  static const wl_registry_listener listener = {&Parts::Global, &Parts::GlobalRemove};
  wl_registry* registry = wl_display_get_registry(p.display);
  wl_registry_add_listener(registry, &listener, &p);
  // Globals are announced asynchronously; after this round trip Global() has run for those the
  // compositor offers, so a null below means absent.
  wl_display_roundtrip(p.display);
  // Returning drops hand, whose destructor disconnects.
  if (p.manager == nullptr || p.seat == nullptr) return nullptr;
  p.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(p.manager, p.seat);
  // A refused request shows up only as a failed round trip.
  if (wl_display_roundtrip(p.display) < 0) return nullptr;
  return hand;
}

UserHand::~UserHand() {
  if (parts_ && parts_->display != nullptr) wl_display_disconnect(parts_->display);
}

void UserHand::Click(int x, int y, int width, int height) {
  Parts& p = *parts_;
  // The position is a fraction of the extent: (640, 400) of 1280 by 800 is the centre.
  zwlr_virtual_pointer_v1_motion_absolute(p.pointer, NowMs(), static_cast<uint32_t>(x),
                                          static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height));
  zwlr_virtual_pointer_v1_frame(p.pointer);
  // Waits until the compositor has handled the move, so that the press goes to the window now
  // under the pointer.
  wl_display_roundtrip(p.display);
  zwlr_virtual_pointer_v1_button(p.pointer, NowMs(), kLeftButton, 1);
  zwlr_virtual_pointer_v1_frame(p.pointer);
  wl_display_roundtrip(p.display);
  zwlr_virtual_pointer_v1_button(p.pointer, NowMs(), kLeftButton, 0);
  zwlr_virtual_pointer_v1_frame(p.pointer);
  wl_display_roundtrip(p.display);
}

}  // namespace kivra::swaysession
