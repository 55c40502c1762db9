/*
 * Answers keycode questions from a cached copy of the server's keymap, which Load fetches on the
 * first lookup after construction or Invalidate. The copy is one flat table with perKeycode_
 * entries for each keycode from minKeycode_ up. Remap changes the server and the table together
 * and notes the keycode in remappedSpares_, so that a lent keycode is neither found as a real key
 * nor lent twice until it is given NoSymbol again.
 */
#include "platform/desktop/x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_handles.h"

namespace kivra::x11 {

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
  // The assignments name keycodes of the old mapping. remappedSpares_ is kept, since those
  // keycodes remain lent across a reload.
  assigned_.Clear();
  loaded_ = true;
}

unsigned Keymap::KeycodeForKeysym(KeySymbol sym, bool* shift) {
  Load();
  // The level is the outer loop, so an unshifted match on a high keycode wins over a shifted one
  // on a low keycode. Levels beyond the second are not searched.
  for (int level = 0; level < std::min(perKeycode_, 2); ++level) {
    for (int kc = minKeycode_; kc <= maxKeycode_; ++kc) {
      if (std::find(remappedSpares_.begin(), remappedSpares_.end(), static_cast<unsigned>(kc)) !=
          remappedSpares_.end())
        continue;
      // With minKeycode_ 8 and 7 keysyms per keycode, the shifted keysym of keycode 38 is at (38 -
      // 8) * 7 + 1 = 211.
      if (syms_[(kc - minKeycode_) * perKeycode_ + level] == sym) {
        if (shift != nullptr) *shift = level == 1;
        return static_cast<unsigned>(kc);
      }
    }
  }
  return 0;
}

uint16_t Keymap::ScanByte(uint8_t byte) {
  Load();
  return keys::ScanByteOnLayout(
      byte, assigned_, [this](uint32_t sym, bool* shift) { return KeycodeForKeysym(sym, shift); },
      [this](uint32_t keycode) {
        return static_cast<uint32_t>(syms_[(keycode - minKeycode_) * perKeycode_]);
      });
}

unsigned Keymap::KeycodeForVirtualKey(uint8_t virtualKey) {
  Load();
  // A key already assigned from the layout takes precedence over the general keysym lookup.
  if (const unsigned assigned = assigned_.KeycodeOf(virtualKey)) return assigned;
  const uint32_t sym = keys::KeysymForVirtualKey(virtualKey);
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
  // Filling every level with one keysym makes the key give it whether or not Shift is held.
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
