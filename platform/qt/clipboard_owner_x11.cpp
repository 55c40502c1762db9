#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/qt/clipboard_owner.h"

namespace kivra {
namespace {

xcb_atom_t ClipboardAtom(xcb_connection_t* c) {
  static const char kName[] = "CLIPBOARD";
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kName)), kName), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

std::optional<uint64_t> ClipboardSelectionOwner() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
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
