/*
 * Sends key events to the compositor through the virtual keyboard protocol. The constructor hands
 * over the keymap and keeps an xkb state built from the same one; KeyDown and KeyUp turn virtual
 * keys into keycodes, and Send passes each event on, updates that state and reports modifier
 * changes. pressed_ counts what is held, which ChordHeld reads and ReleaseAll clears. Without a
 * keyboard the key calls send nothing.
 */
#include "platform/wayland/virtual_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/desktop/desktop.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace kivra::wayland {
namespace {

constexpr uint32_t kKeymapFormatXkbV1 = 1;  // wl_keyboard.keymap_format.xkb_v1
constexpr uint32_t kEvdevOffset = 8;        // xkb keycode = evdev code + 8

uint32_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Wraps after about 49.7 days, as 32 bits of milliseconds do.
  return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// The keymap text in an anonymous file the compositor can map.
int KeymapFile(const std::string& text) {
  const int fd = memfd_create("kivra-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < text.size() + 1) {  // with its final NUL, as the size says
    const ssize_t n = write(fd, text.c_str() + done, text.size() + 1 - done);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return fd;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(Connection& connection, std::function<void(int)> wait)
    : connection_(connection), wait_(std::move(wait)) {
  if (!keymap_.Valid() || connection_.KeyboardManager() == nullptr || connection_.Seat() == nullptr)
    return;
  const std::string text = keymap_.Text();
  const int fd = KeymapFile(text);
  if (fd < 0) return;
  keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection_.KeyboardManager(),
                                                                      connection_.Seat());
  zwp_virtual_keyboard_v1_keymap(keyboard_, kKeymapFormatXkbV1, fd,
                                 static_cast<uint32_t>(text.size() + 1));
  close(fd);  // the request carried a copy of the descriptor
  state_ = xkb_state_new(keymap_.Get());
  // A compositor that refuses untrusted clients ends the connection here.
  if (!connection_.RoundTrip() || state_ == nullptr) {
    // keyboard_ and state_ are cleared together, because Send checks only keyboard_ before it uses
    // state_.
    if (state_ != nullptr) xkb_state_unref(state_);
    state_ = nullptr;
    keyboard_ = nullptr;  // gone with the connection
  }
}

VirtualKeyboard::~VirtualKeyboard() {
  // Comes first: the releases still need keyboard_ and state_.
  ReleaseAll();
  if (keyboard_ != nullptr) {
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    connection_.RoundTrip();
  }
  if (state_ != nullptr) xkb_state_unref(state_);
}

void VirtualKeyboard::Send(uint32_t keycode, bool down) {
  if (keyboard_ == nullptr || connection_.Broken()) return;
  zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), keycode - kEvdevOffset, down ? 1 : 0);
  // The state takes the key before it is read back, so a modifier's own press already shows in
  // `mods`: Control down sends a key event and then a modifiers event, while a plain letter with
  // Control still held sends only its key.
  xkb_state_update_key(state_, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  const uint32_t mods[4] = {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
  if (std::equal(mods, mods + 4, sentMods_) == false) {
    zwp_virtual_keyboard_v1_modifiers(keyboard_, mods[0], mods[1], mods[2], mods[3]);
    std::copy(mods, mods + 4, sentMods_);
  }
  // Measured on sway with GTK text views: a round trip per event keeps every
  // key and chord; a burst loses some.
  connection_.RoundTrip();
  wait_(kKeyPauseMs);
}

void VirtualKeyboard::KeyDown(uint8_t virtualKey) {
  const uint32_t kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) return;
  Send(kc, true);
  ++pressed_[kc];
}

void VirtualKeyboard::KeyUp(uint8_t virtualKey) {
  const uint32_t kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) return;
  // Worked out before the release changes any count. The modifiers themselves are left out, so
  // releasing V under Control adds kChordPauseMs and releasing Control does not.
  const bool chord = virtualKey != vk::kShift && virtualKey != vk::kControl &&
                     virtualKey != vk::kMenu && ChordHeld();
  Send(kc, false);
  // A release without a press is still sent, but the count must not go below zero.
  if (pressed_[kc] > 0) --pressed_[kc];
  if (chord) wait_(kChordPauseMs);
}

// Shift is not looked at, so a capital letter gets no chord pause.
bool VirtualKeyboard::ChordHeld() const {
  for (uint8_t modifier : {vk::kControl, vk::kMenu}) {
    const auto it = pressed_.find(keymap_.KeycodeForVirtualKey(modifier));
    if (it != pressed_.end() && it->second > 0) return true;
  }
  return false;
}

void VirtualKeyboard::ReleaseAll() {
  for (auto& [keycode, count] : pressed_) {
    // One release per key however often it was pressed: a count of 2 sends one event and becomes
    // 0, so a second call sends nothing.
    if (count > 0) Send(keycode, false);
    count = 0;
  }
}

}  // namespace kivra::wayland
