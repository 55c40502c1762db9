/*
 * Sends the window manager an EWMH request to add or drop the above state. The window manager
 * decides, so a result of true means that the request was sent, not that it was granted.
 */
#include "app/always_on_top.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstring>

namespace kivra {

namespace {

// Waits for the server's reply, a round trip for each name. The 0 has the server create an atom
// that does not exist yet; the reply is malloc'ed by xcb and must be freed here.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

constexpr uint32_t kNetWmStateRemove = 0;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

}  // namespace

bool SetAlwaysOnTop(QWidget* window, bool above) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || window == nullptr) return false;
  xcb_connection_t* c = x11->connection();
  if (c == nullptr) return false;

  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = id;
  event.type = Atom(c, "_NET_WM_STATE");
  event.data.data32[0] = above ? kNetWmStateAdd : kNetWmStateRemove;
  event.data.data32[1] = Atom(c, "_NET_WM_STATE_ABOVE");
  event.data.data32[2] = 0;
  event.data.data32[3] = kSourceApplication;
  // EWMH wants this message sent to the root window with both substructure masks, which is how the
  // window manager receives it.
  xcb_send_event(c, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  // xcb buffers requests; without the flush the message could stay unsent.
  xcb_flush(c);
  return true;
}

}  // namespace kivra
