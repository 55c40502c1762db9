/*
 * Compiles one fixed xkb keymap and answers lookups in it, in both directions between keysyms and
 * keycodes. ScanByte may hand virtual keys to layout keys through assigned_, and
 * KeycodeForVirtualKey consults that record first, so both must work on the same Keymap object. If
 * compiling fails, keymap_ stays null and the lookups give 0.
 */
#include "platform/wayland/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "platform/desktop/desktop.h"

namespace kivra::wayland {

Keymap::Keymap() {
  context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  if (context_ == nullptr) return;
  // Fixed names: the user's XKB_DEFAULT_* must not change which keys the
  // scripts' bytes are.
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

Keymap::~Keymap() {
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

std::string Keymap::Text() const {
  if (keymap_ == nullptr) return {};
  char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (text == nullptr) return {};
  std::string out(text);
  // xkbcommon hands over a malloc'ed string that the caller has to free.
  std::free(text);
  return out;
}

uint32_t KeycodeForKeysym(xkb_keymap* keymap, uint32_t keysym, bool* shift) {
  if (keymap == nullptr) return 0;
  const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap), hi = xkb_keymap_max_keycode(keymap);
  // The unshifted level wins over the shifted one (a '1' key before a '!').
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t kc = lo; kc <= hi; ++kc) {
      if (level >= xkb_keymap_num_levels_for_key(keymap, kc, 0)) continue;
      const xkb_keysym_t* syms = nullptr;
      // Only layout 0 counts, and a key whose level gives no keysym or several is passed over.
      if (xkb_keymap_key_get_syms_by_level(keymap, kc, 0, level, &syms) == 1 && syms[0] == keysym) {
        // For '!' on the US layout level 0 finds nothing and level 1 finds the '1' key, so *shift
        // becomes true.
        if (shift != nullptr) *shift = level == 1;
        return kc;
      }
    }
  }
  return 0;
}

uint32_t BaseKeysym(xkb_keymap* keymap, uint32_t keycode) {
  const xkb_keysym_t* syms = nullptr;
  if (keymap == nullptr || xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) != 1)
    return 0;
  return syms[0];
}

uint16_t Keymap::ScanByte(uint8_t byte) {
  return keys::ScanByteOnLayout(
      byte, assigned_,
      [this](uint32_t sym, bool* shift) { return KeycodeForKeysym(keymap_, sym, shift); },
      [this](uint32_t keycode) { return BaseKeysym(keymap_, keycode); });
}

uint32_t Keymap::KeycodeForVirtualKey(uint8_t virtualKey) const {
  // Assigned keys come first, so that a virtual key from ScanByte leads back to its own layout
  // key.
  if (const uint32_t assigned = assigned_.KeycodeOf(virtualKey)) return assigned;
  const uint32_t sym = keys::KeysymForVirtualKey(virtualKey);
  return sym == 0 ? 0 : KeycodeForKeysym(keymap_, sym, nullptr);
}

}  // namespace kivra::wayland
