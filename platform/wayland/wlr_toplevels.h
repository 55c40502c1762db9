// Every toplevel window of the session as a wlroots compositor announces it
// (zwlr_foreign_toplevel_manager_v1): title, app id, minimised and activated
// state, kept current by the connection's events. Windows get ids of our
// own, never reused. There is no stacking order in the protocol: the list is
// ordered by when each window was last activated, the active one first.
// Internal to the wlroots driver.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/wayland/wayland_connection.h"

struct zwlr_foreign_toplevel_handle_v1;

namespace kivra::wayland {

class Toplevels;

struct Toplevel {
  uint64_t id = 0;
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  std::string title, appId;  // UTF-8, as last completed by a done event
  bool minimized = false, activated = false;
  // What the events since the last done said.
  std::string pendingTitle, pendingAppId;
  bool pendingMinimized = false, pendingActivated = false;
  bool closed = false;
  uint64_t activatedAt = 0;  // a counter: larger is more recent
  Toplevels* list = nullptr;  // the list that holds it, for the handle's events
};

class Toplevels {
 public:
  // Starts listening; the first round trip of the caller fills the list.
  explicit Toplevels(Connection& connection);
  ~Toplevels();
  Toplevels(const Toplevels&) = delete;
  Toplevels& operator=(const Toplevels&) = delete;

  // The open windows, the most recently activated first.
  std::vector<const Toplevel*> Ordered() const;
  const Toplevel* Find(uint64_t id) const;
  // The window the compositor reports as activated; 0 when none.
  uint64_t Activated() const;

  bool Activate(uint64_t id);
  bool Unminimize(uint64_t id);

  // Protocol callbacks.
  static void OnToplevel(void* data, struct zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);
  static void OnFinished(void* data, struct zwlr_foreign_toplevel_manager_v1*);

 private:
  Toplevel* FindMutable(uint64_t id);
  void Done(Toplevel& t);
  void Closed(Toplevel& t);
  friend struct HandleEvents;

  Connection& connection_;
  std::list<Toplevel> windows_;  // stable addresses: handles point at their entry
  uint64_t nextId_ = 1;
  uint64_t activationCounter_ = 0;
};

}  // namespace kivra::wayland
