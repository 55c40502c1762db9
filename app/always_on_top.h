// Keeping a top-level window above the others: the EWMH _NET_WM_STATE_ABOVE
// state, asked of the window manager by a client message to the root, so the
// shown window is never re-created. Without X11 it does nothing.
#pragma once

class QWidget;

namespace kivra {

// Returns false when no X11 connection was available.
bool SetAlwaysOnTop(QWidget* window, bool above);

}  // namespace kivra
