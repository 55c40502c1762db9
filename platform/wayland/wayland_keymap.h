// The keyboard as Win32 virtual keys see it, over the xkb keymap that Kivra's
// virtual keyboard gives the compositor: virtual key → keycode, byte → key
// and shift state (VkKeyScanA), and the keymap's text to upload. One keymap
// for the life of the keyboard: changing keymaps while typing makes GTK
// clients drop keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace kivra::wayland {

class Keymap {
 public:
  // The US layout of the evdev rules: the scripts' keys are ASCII and named
  // keys, and any text beyond that goes through the clipboard.
  Keymap();
  ~Keymap();
  Keymap(const Keymap&) = delete;
  Keymap& operator=(const Keymap&) = delete;

  bool Valid() const { return keymap_ != nullptr; }
  xkb_keymap* Get() const { return keymap_; }
  // The whole keymap in the xkb text format.
  std::string Text() const;

  // The xkb keycode (evdev + 8) of a virtual key; 0 when the keymap has none.
  uint32_t KeycodeForVirtualKey(uint8_t virtualKey) const;
  // VkKeyScanA: virtual key | Shift bit, or kNoKey.
  uint16_t ScanByte(uint8_t byte);

 private:
  uint32_t KeycodeForKeysym(uint32_t keysym, bool* shift) const;
  uint8_t VirtualKeyForKeycode(uint32_t keycode);

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  std::array<uint32_t, 256> vkKeycode_{};  // layout keys handed a virtual key by ScanByte
};

// The keysym of a virtual key that means the same key on every layout
// (letters, digits, Enter, F1 …); 0 for punctuation and unknown keys.
uint32_t KeysymForFixedVirtualKey(uint8_t virtualKey);

}  // namespace kivra::wayland
