#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/desktop/paste_watch.h"
#include "platform/qt/clipboard_owner.h"

namespace kivra {
namespace {

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_atom_t ClipboardAtom(xcb_connection_t* c) { return AtomNamed(c, "CLIPBOARD"); }

xcb_connection_t* QtConnection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Sees each X event before Qt handles it, and lets Qt handle it: a request
// for CLIPBOARD is counted here and answered by Qt right after, in the same
// run of the event loop.
class RequestCounter : public QAbstractNativeEventFilter {
 public:
  explicit RequestCounter(xcb_connection_t* c)
      : clipboard_(ClipboardAtom(c)),
        targets_(AtomNamed(c, "TARGETS")),
        timestamp_(AtomNamed(c, "TIMESTAMP")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    if (request->selection != clipboard_) return false;
    ClipboardRequests& seen = SeenClipboardRequests();
    ++seen.any;
    if (request->target != targets_ && request->target != timestamp_) ++seen.content;
    return false;
  }

 private:
  xcb_atom_t clipboard_, targets_, timestamp_;
};

}  // namespace

void WatchClipboardRequests() {
  static bool watching = false;
  xcb_connection_t* c = QtConnection();
  if (watching || c == nullptr) return;
  watching = true;
  // Lives as long as the program: the filter may see events until the end.
  QCoreApplication::instance()->installNativeEventFilter(new RequestCounter(c));
  SeenClipboardRequests().flush = [] {
    if (xcb_connection_t* qt = QtConnection()) std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
  };
}

std::optional<uint64_t> ClipboardSelectionOwner() {
  xcb_connection_t* c = QtConnection();
  if (c == nullptr) return std::nullopt;
  static const xcb_atom_t clipboard = ClipboardAtom(c);
  if (clipboard == XCB_ATOM_NONE) return std::nullopt;
  // A reply, not an event: it waits for nothing of Qt's own queue.
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  if (reply == nullptr) return std::nullopt;
  const uint64_t owner = reply->owner;
  std::free(reply);
  return owner;
}

}  // namespace kivra
