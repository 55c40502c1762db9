/*
 * Opens the display connection, binds the globals the drivers need and brings events from the
 * socket to their handlers. Open makes one round trip, during which OnGlobal fills the seat and
 * the two managers; one that is not offered stays null. RoundTrip waits for the compositor and
 * DispatchPending does not. A failure in either sets broken_, which is never cleared and makes
 * both return at once.
 */
#include "platform/wayland/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kivra::wayland {
namespace {

// The versions this code was written against; a compositor may offer more.
constexpr uint32_t kSeatVersion = 1;
constexpr uint32_t kToplevelManagerVersion = 3;
constexpr uint32_t kKeyboardManagerVersion = 1;

const wl_registry_listener kRegistryListener = {&Connection::OnGlobal, &Connection::OnGlobalRemove};

}  // namespace

std::unique_ptr<Connection> Connection::Open() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<Connection> c(new Connection);
  c->display_ = display;
  c->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(c->registry_, &kRegistryListener, c.get());
  // On failure the unique_ptr destroys the half-built connection, and since display_ is already
  // set, that disconnects it too.
  if (!c->RoundTrip()) return nullptr;
  return c;
}

Connection::~Connection() {
  // Proxies go before the display they belong to is disconnected.
  if (keyboards_ != nullptr) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboards_));
  if (toplevels_ != nullptr) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(toplevels_));
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

void Connection::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                          const char* interface, uint32_t version) {
  auto* self = static_cast<Connection*>(data);
  const auto bind = [&](const wl_interface* iface, uint32_t wanted) {
    // The lower version wins: a window list offered at 4 is bound at 3, one offered at 2 stays at
    // 2. Binding above the offer is a protocol error.
    return wl_registry_bind(registry, name, iface, std::min(version, wanted));
  };
  // The null test keeps the first seat announced; later ones are ignored.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
    self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, kSeatVersion));
  } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
             self->toplevels_ == nullptr) {
    self->toplevels_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        bind(&zwlr_foreign_toplevel_manager_v1_interface, kToplevelManagerVersion));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
             self->keyboards_ == nullptr) {
    self->keyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
        bind(&zwp_virtual_keyboard_manager_v1_interface, kKeyboardManagerVersion));
  }
}

void Connection::OnGlobalRemove(void*, wl_registry*, uint32_t) {}

bool Connection::RoundTrip() {
  if (broken_) return false;
  if (wl_display_roundtrip(display_) < 0) broken_ = true;
  return !broken_;
}

void Connection::DispatchPending() {
  if (broken_) return;
  // Read whatever has arrived on the socket without blocking, then run the
  // handlers of everything queued.
  while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
  wl_display_flush(display_);
  pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
    if (wl_display_read_events(display_) < 0) broken_ = true;
  } else {
    // A successful prepare_read must end in a read or a cancel, or other readers of this display
    // would wait for it.
    wl_display_cancel_read(display_);
  }
  // Reading only queues the events; their handlers run here.
  if (!broken_ && wl_display_dispatch_pending(display_) < 0) broken_ = true;
}

}  // namespace kivra::wayland
