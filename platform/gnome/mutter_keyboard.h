// Keys on GNOME through Mutter's RemoteDesktop interface on the session bus
// (CreateSession, Session.Start, NotifyKeyboardKeycode): mutter lets any
// client of the user's session bus use it, with no dialog (GNOME 43), and
// ends the session when the client's connection goes. Keycodes are those of
// the US layout (wayland_keymap.h), as the scripts' keys are ASCII and
// named keys. Each event is followed by a pause in which the program's
// events run: with IBus in the shell (as on every GNOME desktop), events in
// a burst lose their modifiers. Internal to the GNOME driver.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/wayland/wayland_keymap.h"

namespace kivra::gnome {

// Between two key events (besides the D-Bus round trip of each). Measured on
// headless GNOME Shell 43 with IBus, mousepad, 51 characters and 3 chords
// (tests/gnome): with no pause, Shift and Ctrl were lost or applied to the
// wrong key in every run ("*" typed as "8", Ctrl+End lost); 10 ms kept all
// (2.4 s), 20 ms too (3.9-4.4 s), taken for a margin on a loaded machine.
inline constexpr int kKeyEventPauseMs = 20;
// After a chord (a key released while Ctrl or Alt is held): a paste asks the
// clipboard's owner, often Kivra itself, and the next keys must not overtake
// the pasted text. 50 ms is the X11 driver's old pause (mousepad: none of
// eight jumps landed without it), the pacing the GNOME suites with IBus and
// GTK editors were measured with; it stays fixed here.
inline constexpr int kChordPauseMs = 50;

class MutterKeyboard {
 public:
  // `wait` lets the program's events run for the given milliseconds.
  explicit MutterKeyboard(std::function<void(int ms)> wait);
  // Nothing may stay pressed after us; the session ends with it.
  ~MutterKeyboard();
  MutterKeyboard(const MutterKeyboard&) = delete;
  MutterKeyboard& operator=(const MutterKeyboard&) = delete;

  bool Ready() const { return !session_.empty(); }
  void KeyDown(uint8_t virtualKey);
  void KeyUp(uint8_t virtualKey);
  uint16_t Scan(uint8_t byte) { return keymap_.ScanByte(byte); }
  void ReleaseAll();

 private:
  bool Send(uint32_t evdevCode, bool down);
  bool ChordHeld() const;

  std::function<void(int)> wait_;
  wayland::Keymap keymap_;
  std::string session_;              // the session's object path
  std::map<uint32_t, int> pressed_;  // evdev code → times down
};

}  // namespace kivra::gnome
