#include "platform/kwin/kwin_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/desktop/desktop.h"
#include "platform/wayland/wayland_keymap.h"

namespace kivra::kwin {
namespace {

constexpr uint32_t kEvdevOffset = 8;  // xkb keycode = evdev code + 8

// Win32's OEM codes and its unassigned ones: none of them means a fixed key,
// so they are handed to the layout's other keys as the scripts need them.
constexpr uint8_t kLendable[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC,
                                 0xDD, 0xDE, 0xDF, 0xE2, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                                 0x8D, 0x8E, 0x8F, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C,
                                 0x9D, 0x9E, 0x9F, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED};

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
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  lent_.fill(0);
  return true;
}

uint32_t KWinKeymap::KeycodeForKeysym(uint32_t keysym, bool* shifted) const {
  if (keymap_ == nullptr) return 0;
  const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap_), hi = xkb_keymap_max_keycode(keymap_);
  // The unshifted level wins over the shifted one (a '1' key before a '!').
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t kc = lo; kc <= hi; ++kc) {
      if (level >= xkb_keymap_num_levels_for_key(keymap_, kc, 0)) continue;
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, level, &syms) == 1 && syms[0] == keysym) {
        if (shifted != nullptr) *shifted = level == 1;
        return kc;
      }
    }
  }
  return 0;
}

uint32_t KWinKeymap::EvdevForVirtualKey(uint8_t virtualKey) const {
  uint32_t kc = lent_[virtualKey];
  if (kc == 0) {
    const uint32_t sym = wayland::KeysymForFixedVirtualKey(virtualKey);
    if (sym != 0) kc = KeycodeForKeysym(sym, nullptr);
  }
  return kc > kEvdevOffset ? kc - kEvdevOffset : 0;
}

uint16_t KWinKeymap::ScanByte(uint8_t byte) {
  switch (byte) {
    case '\t': return vk::kTab;
    case '\r': return vk::kReturn;
    case '\n': return kCtrlBit | vk::kReturn;
    case '\b': return vk::kBack;
    case 0x1B: return vk::kEscape;
    default: break;
  }
  if (byte < 0x20 || byte > 0x7E) return kNoKey;
  bool shifted = false;
  const uint32_t kc = KeycodeForKeysym(byte, &shifted);  // ASCII keysyms equal the byte
  if (kc == 0) return kNoKey;
  const uint16_t shift = shifted ? kShiftBit : 0;
  // Letters, digits and space keep their own virtual keys.
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, 0, &syms) == 1) {
    const xkb_keysym_t base = syms[0];
    if (base >= XKB_KEY_a && base <= XKB_KEY_z) return shift | static_cast<uint8_t>('A' + (base - XKB_KEY_a));
    if (base >= XKB_KEY_0 && base <= XKB_KEY_9) return shift | static_cast<uint8_t>('0' + (base - XKB_KEY_0));
    if (base == XKB_KEY_space) return shift | vk::kSpace;
  }
  for (const uint8_t v : kLendable) {
    if (lent_[v] == 0 || lent_[v] == kc) {
      lent_[v] = kc;
      return shift | v;
    }
  }
  return kNoKey;
}

}  // namespace kivra::kwin
