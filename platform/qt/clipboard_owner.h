// Who owns the clipboard selection, asked of the X server over Qt's own
// connection: a round trip that sees every owner change the server has made
// so far, where Qt's change notices reach the program only later, through
// its event loop. The build picks the X11 or the null implementation.
#pragma once

#include <cstdint>
#include <optional>

namespace kivra {

// The window that owns CLIPBOARD now (0: nobody); nothing when Qt does not
// run on X11 and the owner cannot be asked.
std::optional<uint64_t> ClipboardSelectionOwner();

// Notes every request for CLIPBOARD that reaches the program in
// SeenClipboardRequests (platform/desktop/paste_watch.h), for
// the X11 keyboard to wait for a paste; nothing where Qt does not run on X11.
// Called once the application exists; later calls do nothing.
void WatchClipboardRequests();

}  // namespace kivra
