// The keyboard as Win32 virtual keys see it, over the xkb keymap that Kivra's
// virtual keyboard gives the compositor: virtual key → keycode, byte → key
// and shift state (VkKeyScanA), and the keymap's text to upload. One keymap
// for the life of the keyboard: changing keymaps while typing makes GTK
// clients drop keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/virtual_keys.h"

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
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  keys::VirtualKeyAssigner assigned_;  // layout keys handed a virtual key by ScanByte
};

// Lookups in any xkb keymap (null gives 0): the keycode that types `keysym`
// at the first or the shifted level, with whether Shift is needed; the
// keysym on a keycode's first level.
uint32_t KeycodeForKeysym(xkb_keymap* keymap, uint32_t keysym, bool* shift);
uint32_t BaseKeysym(xkb_keymap* keymap, uint32_t keycode);

}  // namespace kivra::wayland
