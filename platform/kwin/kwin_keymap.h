// KWin's own keyboard layout as Win32 virtual keys see it: the keymap KWin
// sends its clients, read here so that the evdev codes Kivra hands KWin's
// fake input mean the characters the scripts ask for (KWin turns them into
// characters through this same keymap). Internal to the KWin driver.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
  // The xkb keycode that gives `keysym` at the first or the shifted level.
  uint32_t KeycodeForKeysym(uint32_t keysym, bool* shifted) const;

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  // Keys of the layout without a fixed virtual key (punctuation, which
  // moves between layouts) get one of Win32's unassigned codes.
  std::array<uint32_t, 256> lent_{};  // virtual key → xkb keycode
};

}  // namespace kivra::kwin
