#include "platform/desktop/x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_handles.h"

namespace kivra::x11 {
namespace {

// Win32's names for the punctuation keys of a US keyboard, by the keysym on
// the key's unshifted level; other layouts' keys get a free virtual key.
struct OemKey {
  KeySymbol sym;
  uint8_t virtualKey;
};
constexpr OemKey kOemKeys[] = {
    {XK_semicolon, 0xBA}, {XK_equal, 0xBB},        {XK_comma, 0xBC},
    {XK_minus, 0xBD},     {XK_period, 0xBE},       {XK_slash, 0xBF},
    {XK_grave, 0xC0},     {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_less, 0xE2}};

// Virtual keys Win32 leaves unassigned, handed out to other layout keys.
constexpr uint8_t kFreeVirtualKeys[] = {0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
                                        0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
                                        0x9F, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE};

}  // namespace

KeySymbol KeysymForVirtualKey(uint8_t v) {
  if (v >= '0' && v <= '9') return XK_0 + (v - '0');
  if (v >= 'A' && v <= 'Z') return XK_a + (v - 'A');
  if (v >= 0x70 && v <= 0x7F) return XK_F1 + (v - 0x70);  // F1–F16
  switch (v) {
    case 0x03: return XK_Break;
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0C: return XK_Clear;
    case 0x0D: return XK_Return;
    case 0x10: return XK_Shift_L;
    case 0x11: return XK_Control_L;
    case 0x12: return XK_Alt_L;
    case 0x14: return XK_Caps_Lock;
    case 0x15: return XK_Hiragana_Katakana;
    case 0x19: return XK_Kanji;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2C: return XK_Print;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x2F: return XK_Help;
    case 0x90: return XK_Num_Lock;
    case 0x91: return XK_Scroll_Lock;
    default: return 0;
  }
}

void Keymap::Load() {
  if (loaded_) return;
  XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
  const int count = maxKeycode_ - minKeycode_ + 1;
  const XBlock<KeySym> map(
      XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_), count, &perKeycode_));
  if (map == nullptr) {
    perKeycode_ = 1;
    syms_.assign(static_cast<size_t>(count), NoSymbol);
  } else {
    syms_.assign(map.get(), map.get() + count * perKeycode_);
  }
  vkKeycode_.fill(0);
  loaded_ = true;
}

unsigned Keymap::KeycodeForKeysym(KeySymbol sym, bool* shift) {
  Load();
  for (int level = 0; level < std::min(perKeycode_, 2); ++level) {
    for (int kc = minKeycode_; kc <= maxKeycode_; ++kc) {
      if (std::find(remappedSpares_.begin(), remappedSpares_.end(), static_cast<unsigned>(kc)) !=
          remappedSpares_.end())
        continue;
      if (syms_[(kc - minKeycode_) * perKeycode_ + level] == sym) {
        if (shift != nullptr) *shift = level == 1;
        return static_cast<unsigned>(kc);
      }
    }
  }
  return 0;
}

uint8_t Keymap::VirtualKeyForKeycode(unsigned keycode) {
  const KeySymbol base = syms_[(keycode - minKeycode_) * perKeycode_];
  if (base >= XK_a && base <= XK_z) return static_cast<uint8_t>('A' + (base - XK_a));
  if (base >= XK_0 && base <= XK_9) return static_cast<uint8_t>('0' + (base - XK_0));
  if (base == XK_space) return vk::kSpace;
  uint8_t v = 0;
  for (const OemKey& k : kOemKeys)
    if (k.sym == base) v = k.virtualKey;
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
  if (byte < 0x20 || byte > 0x7E) return kNoKey;  // half-width kana has no key on X layouts
  bool shift = false;
  const unsigned kc = KeycodeForKeysym(byte, &shift);  // Latin-1 keysyms equal the byte
  if (kc == 0) return kNoKey;
  const uint8_t v = VirtualKeyForKeycode(kc);
  if (v == 0) return kNoKey;
  return static_cast<uint16_t>((shift ? kShiftBit : 0) | v);
}

unsigned Keymap::KeycodeForVirtualKey(uint8_t virtualKey) {
  Load();
  if (vkKeycode_[virtualKey] != 0) return vkKeycode_[virtualKey];
  KeySymbol sym = KeysymForVirtualKey(virtualKey);
  if (sym == 0) {
    for (const OemKey& k : kOemKeys)
      if (k.virtualKey == virtualKey) sym = k.sym;
  }
  if (sym == 0) return 0;
  unsigned kc = KeycodeForKeysym(sym, nullptr);
  if (kc == 0 && virtualKey == vk::kKana) kc = KeycodeForKeysym(XK_Kana_Lock, nullptr);
  return kc;
}

unsigned Keymap::SpareKeycode() {
  Load();
  // From the top: the low keycodes are the ones layouts fill first.
  for (int kc = maxKeycode_; kc >= minKeycode_; --kc) {
    if (std::find(remappedSpares_.begin(), remappedSpares_.end(), static_cast<unsigned>(kc)) !=
        remappedSpares_.end())
      continue;
    bool empty = true;
    for (int level = 0; level < perKeycode_ && empty; ++level)
      empty = syms_[(kc - minKeycode_) * perKeycode_ + level] == NoSymbol;
    if (empty) return static_cast<unsigned>(kc);
  }
  return 0;
}

void Keymap::Remap(unsigned keycode, KeySymbol sym) {
  Load();
  std::vector<KeySym> levels(static_cast<size_t>(perKeycode_), sym);
  XChangeKeyboardMapping(display_, static_cast<int>(keycode), perKeycode_, levels.data(), 1);
  XSync(display_, False);
  auto it = std::find(remappedSpares_.begin(), remappedSpares_.end(), keycode);
  if (sym != NoSymbol && it == remappedSpares_.end()) remappedSpares_.push_back(keycode);
  if (sym == NoSymbol && it != remappedSpares_.end()) remappedSpares_.erase(it);
  // Keep our table in step without another round trip.
  for (int level = 0; level < perKeycode_; ++level)
    syms_[(keycode - minKeycode_) * perKeycode_ + level] = sym;
}

}  // namespace kivra::x11
