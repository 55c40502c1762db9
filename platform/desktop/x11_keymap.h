// The keyboard as Win32 virtual keys see it, over the X server's keymap:
// virtual key → keysym, byte → key and shift state, and spare keycodes that
// can be given a keysym for one keystroke. Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/virtual_keys.h"

namespace kivra::x11 {

using KeySymbol = unsigned long;

// The keysym a fixed virtual key stands for (Enter → Return, PGUP → Prior,
// BREAK → Break, KANJI → Kanji, …); 0 for a virtual key that depends on the
// layout (punctuation) or has no X counterpart.
inline KeySymbol KeysymForVirtualKey(uint8_t virtualKey) {
  return keys::KeysymForFixedVirtualKey(virtualKey);
}

class Keymap {
 public:
  explicit Keymap(Display* display) : display_(display) {}

  // Forgets the table; the next lookup reads the server's mapping again.
  void Invalidate() { loaded_ = false; }

  // The keycode of a virtual key, 0 when the keymap has none.
  unsigned KeycodeForVirtualKey(uint8_t virtualKey);
  // VkKeyScanA over the current keymap: virtual key | Shift bit, or 0xFFFF.
  uint16_t ScanByte(uint8_t byte);
  // The first keycode whose unshifted or shifted keysym is `sym`, with
  // whether Shift is needed; 0 when none.
  unsigned KeycodeForKeysym(KeySymbol sym, bool* shift);
  // A keycode that has no keysym at all, free to be remapped for a moment;
  // 0 when the keymap has none.
  unsigned SpareKeycode();
  // Gives `keycode` the keysym (or NoSymbol, 0) at every level.
  void Remap(unsigned keycode, KeySymbol sym);

 private:
  void Load();

  Display* display_;
  bool loaded_ = false;
  int minKeycode_ = 8, maxKeycode_ = 255, perKeycode_ = 1;
  std::vector<KeySymbol> syms_;  // perKeycode_ per keycode from minKeycode_
  keys::VirtualKeyAssigner assigned_;      // layout keys seen by ScanByte
  std::vector<unsigned> remappedSpares_;   // spare keycodes in use, never reused as real keys
};

}  // namespace kivra::x11
