// KWin's own keyboard layout as Win32 virtual keys see it: the keymap KWin
// sends its clients, read here so that the evdev codes Kivra hands KWin's
// fake input mean the characters the scripts ask for (KWin turns them into
// characters through this same keymap). Internal to the KWin driver.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/virtual_keys.h"

struct xkb_context;
struct xkb_keymap;

namespace kivra::kwin {

class KWinKeymap {
 public:
  KWinKeymap();
  ~KWinKeymap();
  KWinKeymap(const KWinKeymap&) = delete;
  KWinKeymap& operator=(const KWinKeymap&) = delete;

  // Takes the keymap in the xkb text format; false when it does not
  // compile (the one before stays).
  bool Set(const std::string& text);
  bool Valid() const { return keymap_ != nullptr; }

  // The evdev code of a virtual key; 0 when the layout has no such key.
  uint32_t EvdevForVirtualKey(uint8_t virtualKey) const;
  // VkKeyScanA on this layout: virtual key | Shift bit, or kNoKey.
  uint16_t ScanByte(uint8_t byte);

 private:
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  keys::VirtualKeyAssigner assigned_;  // layout keys handed a virtual key by ScanByte
};

}  // namespace kivra::kwin
