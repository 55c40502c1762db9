/*
 * Owns one compiled xkb keymap and answers lookups from it. ScanByte may hand a layout key a
 * virtual key in assigned_, where EvdevForVirtualKey looks first, so a scanned key must be pressed
 * before a new keymap clears that table.
 */
#include "platform/kwin/kwin_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/desktop/desktop.h"
#include "platform/wayland/wayland_keymap.h"

namespace kivra::kwin {
namespace {

constexpr uint32_t kEvdevOffset = 8;  // xkb keycode = evdev code + 8

}  // namespace

KWinKeymap::KWinKeymap() { context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES); }

KWinKeymap::~KWinKeymap() {
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

bool KWinKeymap::Set(const std::string& text) {
  if (context_ == nullptr) return false;
  xkb_keymap* keymap = xkb_keymap_new_from_string(context_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return false;
  // The old keymap goes only after the new one has compiled.
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  // The assignments name keycodes of the old layout, which may carry other characters now.
  assigned_.Clear();
  return true;
}

uint32_t KWinKeymap::EvdevForVirtualKey(uint8_t virtualKey) const {
  uint32_t kc = assigned_.KeycodeOf(virtualKey);
  if (kc == 0) {
    const uint32_t sym = keys::KeysymForVirtualKey(virtualKey);
    if (sym != 0) kc = wayland::KeycodeForKeysym(keymap_, sym, nullptr);
  }
  // Keycode 38 becomes evdev 30; 0 (not found) up to 8 gives 0, where the subtraction would
  // otherwise wrap around.
  return kc > kEvdevOffset ? kc - kEvdevOffset : 0;
}

uint16_t KWinKeymap::ScanByte(uint8_t byte) {
  return keys::ScanByteOnLayout(
      byte, assigned_,
      [this](uint32_t sym, bool* shift) { return wayland::KeycodeForKeysym(keymap_, sym, shift); },
      [this](uint32_t keycode) { return wayland::BaseKeysym(keymap_, keycode); });
}

}  // namespace kivra::kwin
