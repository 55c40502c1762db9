/*
 * Keeps a list of the session's windows from the compositor's events and sends it requests to
 * activate or unminimise one. OnToplevel adds an entry and makes it the user data of its handle,
 * so each later event finds its window directly. Title, app id and state collect in the pending
 * fields until Done copies them into the public ones, and Closed removes the entry. The events run
 * only while the Connection dispatches, so the list is as current as the last round trip or
 * dispatch.
 */
#include "platform/wayland/wlr_toplevels.h"

#include <wayland-client.h>

#include <algorithm>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kivra::wayland {

// The handle's events, with access to the list's private parts.
struct HandleEvents {
  static Toplevel& Of(void* data) { return *static_cast<Toplevel*>(data); }
  static void Title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    Of(data).pendingTitle = title != nullptr ? title : "";
  }
  static void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    Of(data).pendingAppId = appId != nullptr ? appId : "";
  }
  static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel& t = Of(data);
    // Each state event carries the full set, so a state missing from the array is off.
    t.pendingMinimized = t.pendingActivated = false;
    const auto* s = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
      if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t.pendingMinimized = true;
      if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t.pendingActivated = true;
    }
  }
  static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) { Of(data).list->Done(Of(data)); }
  static void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Of(data).list->Closed(Of(data));
  }
  static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
};

namespace {

const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    HandleEvents::Title,  HandleEvents::AppId,  HandleEvents::OutputEnter,
    HandleEvents::OutputLeave, HandleEvents::State, HandleEvents::Done,
    HandleEvents::Closed, HandleEvents::Parent};

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {Toplevels::OnToplevel,
                                                                    Toplevels::OnFinished};

}  // namespace

Toplevels::Toplevels(Connection& connection) : connection_(connection) {
  // The manager must not be null; CreateWlrootsDesktop checks that first. The listener keeps this
  // pointer, so the list must not move.
  zwlr_foreign_toplevel_manager_v1_add_listener(connection_.ToplevelManager(), &kManagerListener,
                                                this);
}

Toplevels::~Toplevels() {
  for (Toplevel& t : windows_)
    if (t.handle != nullptr) zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
}

void Toplevels::OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                           zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<Toplevels*>(data);
  Toplevel& t = self->windows_.emplace_back();
  t.id = self->nextId_++;
  t.list = self;
  t.handle = handle;
  // The window's details follow as events on this handle, and libwayland drops events of a proxy
  // without a listener, so it is added at once.
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, &t);
}

void Toplevels::OnFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}

void Toplevels::Done(Toplevel& t) {
  t.title = t.pendingTitle;
  t.appId = t.pendingAppId;
  t.minimized = t.pendingMinimized;
  // Only the step from inactive to active takes a new number. A done event for a new title on the
  // active window leaves its place in the order alone.
  if (t.pendingActivated && !t.activated) t.activatedAt = ++activationCounter_;
  t.activated = t.pendingActivated;
}

void Toplevels::Closed(Toplevel& t) {
  zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
  t.handle = nullptr;
  t.closed = true;
  // This destroys the entry t refers to, so t must not be used afterwards.
  windows_.remove_if([](const Toplevel& w) { return w.closed; });
}

// The pointers lead into windows_ and hold only until their window closes, so don't keep them
// across a dispatch.
std::vector<const Toplevel*> Toplevels::Ordered() const {
  std::vector<const Toplevel*> out;
  for (const Toplevel& t : windows_) out.push_back(&t);
  // Never activated (opened before Kivra started listening): newest first.
  std::stable_sort(out.begin(), out.end(), [](const Toplevel* a, const Toplevel* b) {
    if (a->activated != b->activated) return a->activated;
    // With the active window A, B last activated at 5, C at 3, and D and E never (ids 2 and 7),
    // the order is A, B, C, E, D.
    if (a->activatedAt != b->activatedAt) return a->activatedAt > b->activatedAt;
    return a->id > b->id;
  });
  return out;
}

const Toplevel* Toplevels::Find(uint64_t id) const {
  for (const Toplevel& t : windows_)
    if (t.id == id) return &t;
  return nullptr;
}

Toplevel* Toplevels::FindMutable(uint64_t id) {
  for (Toplevel& t : windows_)
    if (t.id == id) return &t;
  return nullptr;
}

uint64_t Toplevels::Activated() const {
  for (const Toplevel& t : windows_)
    if (t.activated) return t.id;
  return 0;
}

// True means the request was sent, not that the window is active; that shows in Activated after
// the compositor's answer has been dispatched.
bool Toplevels::Activate(uint64_t id) {
  Toplevel* t = FindMutable(id);
  if (t == nullptr || connection_.Seat() == nullptr) return false;
  zwlr_foreign_toplevel_handle_v1_activate(t->handle, connection_.Seat());
  // Nothing here waits for an answer, so the flush is what gets the request out now.
  wl_display_flush(connection_.Display());
  return true;
}

bool Toplevels::Unminimize(uint64_t id) {
  Toplevel* t = FindMutable(id);
  if (t == nullptr) return false;
  zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
  wl_display_flush(connection_.Display());
  return true;
}

}  // namespace kivra::wayland
