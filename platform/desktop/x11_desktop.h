// The desktop on an X11 display: EWMH window list and activation (plain
// raise and focus without a window manager), XTest key events, the XKB lock
// state, and characters without a key typed through a spare keycode.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/desktop.h"

namespace kivra {

// How long a spare keycode keeps a borrowed keysym after its key was typed,
// so that a target that is busy still reads it as that character; and how
// long the target is given to handle earlier keys before a character is
// typed that way.
inline constexpr int kRemapHoldMs = 60;
inline constexpr int kTargetSettleMs = 20;
// After each chord (a key tapped while Ctrl or Alt is held) the program's
// events run for a moment before the next key goes out. A paste is a request
// back to the clipboard's owner, often Kivra itself: without the pause the
// keys after Ctrl+V reach the target before the pasted text does (measured
// with mousepad: none of eight jumps landed without it, all did with it).
inline constexpr int kChordPauseMs = 50;

// `pump` runs one step of the program's own event handling (it may wait a
// few milliseconds); it is used by PumpStep and by the waits above. Opens
// `displayName` (nullptr: $DISPLAY); nullptr when no display can be opened.
std::unique_ptr<IDesktop> CreateX11Desktop(std::function<void()> pump,
                                           const char* displayName = nullptr);

}  // namespace kivra
