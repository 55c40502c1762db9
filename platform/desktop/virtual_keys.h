// Win32 virtual keys over a keyboard layout, the part every desktop shares:
// which keysym a virtual key stands for, the bytes every layout types alike,
// and the virtual keys handed to a layout's own keys. Keysyms are X11's
// values, which xkbcommon uses too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/desktop/desktop.h"

namespace kivra::keys {

// The keysym of a virtual key that means the same key on every layout
// (letters, digits, Enter, F1, Break, Kanji …); 0 for punctuation and for
// codes Win32 leaves unassigned.
uint32_t KeysymForFixedVirtualKey(uint8_t virtualKey);

// The fixed keysym, or else the unshifted keysym of the US key that Win32's
// OEM code names (0xBA is ';'); 0 when neither.
uint32_t KeysymForVirtualKey(uint8_t virtualKey);

// VkKeyScanA for the bytes whose key does not depend on the layout: Tab,
// CR (Return), LF (Ctrl+Return), Backspace and Esc, and kNoKey for the other
// control and non-ASCII bytes (half-width kana has no key on these layouts).
// Nothing for a printable ASCII byte: its key is the layout's.
std::optional<uint16_t> ScanLayoutFreeByte(uint8_t byte);

// The virtual keys a layout's keys go by, learnt as bytes are looked up:
// letters, digits and space keep their own, a key whose unshifted keysym is
// US punctuation its OEM code, and any other key one of Win32's unassigned
// codes for as long as the keymap lasts.
class VirtualKeyAssigner {
 public:
  // The virtual key of `keycode`, whose unshifted keysym is `baseKeysym`;
  // 0 when every unassigned code is taken.
  uint8_t Assign(uint32_t keycode, uint32_t baseKeysym);
  // The keycode a virtual key was given; 0 when none.
  uint32_t KeycodeOf(uint8_t virtualKey) const { return keycode_[virtualKey]; }
  // For a new keymap.
  void Clear() { keycode_.fill(0); }

 private:
  std::array<uint32_t, 256> keycode_{};
};

// VkKeyScanA over a layout: `keycodeFor(keysym, &shift)` gives the keycode
// that types a keysym (0 when none) and whether Shift is needed,
// `baseKeysymOf(keycode)` the keysym on that key's unshifted level.
template <typename KeycodeFor, typename BaseKeysymOf>
uint16_t ScanByteOnLayout(uint8_t byte, VirtualKeyAssigner& assigner, KeycodeFor keycodeFor,
                          BaseKeysymOf baseKeysymOf) {
  if (const std::optional<uint16_t> fixed = ScanLayoutFreeByte(byte)) return *fixed;
  bool shift = false;
  const uint32_t keycode = keycodeFor(uint32_t{byte}, &shift);  // ASCII keysyms equal the byte
  if (keycode == 0) return kNoKey;
  const uint8_t virtualKey = assigner.Assign(keycode, baseKeysymOf(keycode));
  if (virtualKey == 0) return kNoKey;
  return static_cast<uint16_t>((shift ? kShiftBit : 0) | virtualKey);
}

}  // namespace kivra::keys
