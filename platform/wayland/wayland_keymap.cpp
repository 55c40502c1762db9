#include "platform/wayland/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "platform/desktop/desktop.h"

namespace kivra::wayland {
namespace {

// Win32's names of the punctuation keys of a US keyboard, by the unshifted
// keysym.
struct OemKey {
  uint32_t keysym;
  uint8_t virtualKey;
};
constexpr OemKey kOemKeys[] = {
    {XKB_KEY_semicolon, 0xBA},   {XKB_KEY_equal, 0xBB},        {XKB_KEY_comma, 0xBC},
    {XKB_KEY_minus, 0xBD},       {XKB_KEY_period, 0xBE},       {XKB_KEY_slash, 0xBF},
    {XKB_KEY_grave, 0xC0},       {XKB_KEY_bracketleft, 0xDB},  {XKB_KEY_backslash, 0xDC},
    {XKB_KEY_bracketright, 0xDD}, {XKB_KEY_apostrophe, 0xDE}, {XKB_KEY_less, 0xE2}};

// Virtual keys Win32 leaves unassigned, for other keys of the layout.
constexpr uint8_t kFreeVirtualKeys[] = {0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
                                        0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
                                        0x9F, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE};

}  // namespace

uint32_t KeysymForFixedVirtualKey(uint8_t v) {
  if (v >= '0' && v <= '9') return XKB_KEY_0 + (v - '0');
  if (v >= 'A' && v <= 'Z') return XKB_KEY_a + (v - 'A');
  if (v >= 0x70 && v <= 0x7F) return XKB_KEY_F1 + (v - 0x70);
  switch (v) {
    case 0x03: return XKB_KEY_Break;
    case 0x08: return XKB_KEY_BackSpace;
    case 0x09: return XKB_KEY_Tab;
    case 0x0C: return XKB_KEY_Clear;
    case 0x0D: return XKB_KEY_Return;
    case 0x10: return XKB_KEY_Shift_L;
    case 0x11: return XKB_KEY_Control_L;
    case 0x12: return XKB_KEY_Alt_L;
    case 0x13: return XKB_KEY_Pause;
    case 0x14: return XKB_KEY_Caps_Lock;
    case 0x15: return XKB_KEY_Hiragana_Katakana;
    case 0x19: return XKB_KEY_Kanji;
    case 0x1B: return XKB_KEY_Escape;
    case 0x20: return XKB_KEY_space;
    case 0x21: return XKB_KEY_Prior;
    case 0x22: return XKB_KEY_Next;
    case 0x23: return XKB_KEY_End;
    case 0x24: return XKB_KEY_Home;
    case 0x25: return XKB_KEY_Left;
    case 0x26: return XKB_KEY_Up;
    case 0x27: return XKB_KEY_Right;
    case 0x28: return XKB_KEY_Down;
    case 0x2C: return XKB_KEY_Print;
    case 0x2D: return XKB_KEY_Insert;
    case 0x2E: return XKB_KEY_Delete;
    case 0x2F: return XKB_KEY_Help;
    case 0x90: return XKB_KEY_Num_Lock;
    case 0x91: return XKB_KEY_Scroll_Lock;
    default: return 0;
  }
}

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
  std::free(text);
  return out;
}

uint32_t Keymap::KeycodeForKeysym(uint32_t keysym, bool* shift) const {
  if (keymap_ == nullptr) return 0;
  const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap_), hi = xkb_keymap_max_keycode(keymap_);
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t kc = lo; kc <= hi; ++kc) {
      if (level >= xkb_keymap_num_levels_for_key(keymap_, kc, 0)) continue;
      const xkb_keysym_t* syms = nullptr;
      const int n = xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, level, &syms);
      if (n == 1 && syms[0] == keysym) {
        if (shift != nullptr) *shift = level == 1;
        return kc;
      }
    }
  }
  return 0;
}

uint8_t Keymap::VirtualKeyForKeycode(uint32_t keycode) {
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &syms) != 1) return 0;
  const xkb_keysym_t base = syms[0];
  if (base >= XKB_KEY_a && base <= XKB_KEY_z) return static_cast<uint8_t>('A' + (base - XKB_KEY_a));
  if (base >= XKB_KEY_0 && base <= XKB_KEY_9) return static_cast<uint8_t>('0' + (base - XKB_KEY_0));
  if (base == XKB_KEY_space) return vk::kSpace;
  uint8_t v = 0;
  for (const OemKey& k : kOemKeys)
    if (k.keysym == base) v = k.virtualKey;
  if (v == 0) {
    for (uint8_t free : kFreeVirtualKeys) {
      if (vkKeycode_[free] == 0 || vkKeycode_[free] == keycode) {
        v = free;
        break;
      }
    }
  }
  if (v != 0) vkKeycode_[v] = keycode;
  return v;
}

uint16_t Keymap::ScanByte(uint8_t byte) {
  switch (byte) {
    case '\t': return vk::kTab;
    case '\r': return vk::kReturn;
    case '\n': return kCtrlBit | vk::kReturn;
    case '\b': return vk::kBack;
    case 0x1B: return vk::kEscape;
    default: break;
  }
  if (byte < 0x20 || byte > 0x7E) return kNoKey;
  bool shift = false;
  const uint32_t kc = KeycodeForKeysym(byte, &shift);  // ASCII keysyms equal the byte
  if (kc == 0) return kNoKey;
  const uint8_t v = VirtualKeyForKeycode(kc);
  if (v == 0) return kNoKey;
  return static_cast<uint16_t>((shift ? kShiftBit : 0) | v);
}

uint32_t Keymap::KeycodeForVirtualKey(uint8_t virtualKey) const {
  if (vkKeycode_[virtualKey] != 0) return vkKeycode_[virtualKey];
  uint32_t sym = KeysymForFixedVirtualKey(virtualKey);
  if (sym == 0)
    for (const OemKey& k : kOemKeys)
      if (k.virtualKey == virtualKey) sym = k.keysym;
  return sym == 0 ? 0 : KeycodeForKeysym(sym, nullptr);
}

}  // namespace kivra::wayland
