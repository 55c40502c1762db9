// Kivra's own keyboard on a wlroots compositor (zwp_virtual_keyboard_v1):
// one full xkb keymap uploaded once, key events with real monotonic
// timestamps, the modifier state sent after every change of it (the
// compositor does not derive it from a virtual keyboard's keys), and a round
// trip after each event, so that no burst reaches the client. Internal to
// the wlroots driver.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_keymap.h"

struct zwp_virtual_keyboard_v1;
struct xkb_state;

namespace kivra::wayland {

// After each chord (a key released while Ctrl or Alt is held) the program's
// events run for a moment before the next key: a paste asks the clipboard's
// owner, often Kivra itself, and the keys after it must not overtake the
// pasted text. 50 ms is the X11 driver's old pause (mousepad: none of eight
// jumps landed without it), kept as the pacing the sway suites were measured
// with; unlike X11 this driver cannot ask the target whether it has handled
// the chord, so the pause stays fixed.
inline constexpr int kChordPauseMs = 50;
// Every key event is followed by a short pause in which the program's
// events run: GTK editors handle a pasted search text asynchronously, and a
// find-next right behind it was lost (measured on sway with mousepad and
// gedit: without the pause 6 failed cases in 5 end-to-end runs, with it none
// in 7).
inline constexpr int kKeyPauseMs = 15;

class VirtualKeyboard {
 public:
  // `wait` lets the program's events run for the given milliseconds.
  VirtualKeyboard(Connection& connection, std::function<void(int ms)> wait);
  // Nothing may stay pressed after us.
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  bool Ready() const { return keyboard_ != nullptr; }
  void KeyDown(uint8_t virtualKey);
  void KeyUp(uint8_t virtualKey);
  uint16_t Scan(uint8_t byte) { return keymap_.ScanByte(byte); }
  void ReleaseAll();

 private:
  void Send(uint32_t keycode, bool down);
  bool ChordHeld() const;

  Connection& connection_;
  std::function<void(int)> wait_;
  Keymap keymap_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  xkb_state* state_ = nullptr;
  uint32_t sentMods_[4] = {0, 0, 0, 0};
  std::map<uint32_t, int> pressed_;  // xkb keycode → times down
};

}  // namespace kivra::wayland
