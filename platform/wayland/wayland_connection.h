// Kivra's own connection to the compositor, beside Qt's: the globals the
// drivers bind (the seat, the wlroots window list, the virtual keyboard
// manager) and round trips that make what the compositor said current.
// Internal to the Wayland drivers.
#pragma once

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwp_virtual_keyboard_manager_v1;

namespace kivra::wayland {

class Connection {
 public:
  // Connects to $WAYLAND_DISPLAY and learns its globals; nullptr when there
  // is no compositor to talk to.
  static std::unique_ptr<Connection> Open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* Display() const { return display_; }
  wl_seat* Seat() const { return seat_; }
  zwlr_foreign_toplevel_manager_v1* ToplevelManager() const { return toplevels_; }
  zwp_virtual_keyboard_manager_v1* KeyboardManager() const { return keyboards_; }

  // Sends what is queued and waits until the compositor has answered
  // everything before it, handling the events it sent meanwhile; false when
  // the connection is broken (the compositor went away).
  bool RoundTrip();
  // Handles what the compositor has sent, without waiting.
  void DispatchPending();
  bool Broken() const { return broken_; }

  // Registry callbacks.
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name,
                       const char* interface, uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

 private:
  Connection() = default;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
  bool broken_ = false;
};

}  // namespace kivra::wayland
