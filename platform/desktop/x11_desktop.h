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
// typed that way. Measured with mousepad: Japanese characters typed through
// a remapped keycode were lost at shorter delays when the target was busy
// (the mapping was back before it read the key). Only characters that no key
// of the layout types take this path; a jump pastes its heading instead.
inline constexpr int kRemapHoldMs = 60;
inline constexpr int kTargetSettleMs = 20;
// After each chord (a key tapped while Ctrl or Alt is held) the next key
// waits until the target has handled the chord, observed rather than
// guessed:
// - the target is pinged kPingsAfterChord times in a row (_NET_WM_PING,
//   answered as it reads its events): a GTK target answers the first while
//   it reads the chord, and has handled it, and sent what it asked for
//   meanwhile, some answers later; a Qt target handles events in order,
//   pings included. Measured in the latency benchmark (bench/latency):
//   with two answers pluma's paste request came after the second in 2 of 50
//   jumps (its Return closed the search before the heading arrived); with
//   three none of 50 did;
// - a paste asks the clipboard's owner (Kivra, during a jump) for the text.
//   GTK pastes asynchronously: with keys sent straight after Ctrl+V,
//   mousepad ran Return before the heading arrived and searched for the old
//   text (none of eight jumps landed). So when the target asked for the
//   clipboard's content, the next key goes once Kivra has answered it.
// kPingTimeoutMs bounds the wait for an answer (a busy target answers late,
// and is then given the time); kRequestLookMs is how long the program's
// events run after the last answer for a request already sent to reach
// it (with three answers it saw the paste of every benchmark jump in
// mousepad, gedit and pluma).
inline constexpr int kPingsAfterChord = 3;
inline constexpr int kPingTimeoutMs = 1000;
inline constexpr int kRequestLookMs = 4;
// A target that answers no ping (it does not offer _NET_WM_PING, or there is
// no active window) gets the old fixed pause after a chord instead: 50 ms
// was what mousepad's pastes needed on an idle machine (none of eight jumps
// landed without it, all did with it).
inline constexpr int kChordPauseMs = 50;

// `pump` runs one step of the program's own event handling (it may wait a
// few milliseconds); it is used by PumpStep and by the waits above. Opens
// `displayName` (nullptr: $DISPLAY); nullptr when no display can be opened.
std::unique_ptr<IDesktop> CreateX11Desktop(std::function<void()> pump,
                                           const char* displayName = nullptr);

}  // namespace kivra
