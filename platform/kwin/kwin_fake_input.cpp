/*
 * Turns virtual keys into evdev key events over a Wayland connection of its own. Open binds the
 * globals, fetches the keymap and returns an object only when keys can be both translated and
 * sent. KeyDown and KeyUp look the code up in that keymap and hand it to Send, which uses the fake
 * input or else the fallback. The counts in pressed_ decide on the pause after a chord and on what
 * is released at the end. Once broken_ is set, Send drops its events and DispatchPending does
 * nothing.
 */
#include "platform/kwin/kwin_fake_input.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fake-input-client-protocol.h"
#include "platform/desktop/desktop.h"

namespace kivra::kwin {
namespace {

constexpr uint32_t kKeyboardKeySince = 4;  // org_kde_kwin_fake_input.keyboard_key
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kKeymapFormatXkbV1 = 1;
constexpr uint32_t kSeatKeyboard = 2;  // wl_seat.capability.keyboard

// libwayland aborts on an event whose listener entry is null, so the events of no interest need a
// function too.
void Ignore() {}
void OnGlobalRemove(void*, wl_registry*, uint32_t) { Ignore(); }
void OnSeatName(void*, wl_seat*, const char*) { Ignore(); }
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Ignore(); }
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Ignore(); }
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) { Ignore(); }
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { Ignore(); }
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) { Ignore(); }

const wl_registry_listener kRegistryListener = {&FakeInputKeyboard::OnGlobal, &OnGlobalRemove};
const wl_seat_listener kSeatListener = {&FakeInputKeyboard::OnSeatCapabilities, &OnSeatName};
const wl_keyboard_listener kKeyboardListener = {&FakeInputKeyboard::OnKeymap, &OnEnter, &OnLeave,
                                                &OnKey, &OnModifiers, &OnRepeatInfo};

}  // namespace

void FakeInputKeyboard::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                 const char* interface, uint32_t version) {
  auto* self = static_cast<FakeInputKeyboard*>(data);
  // Only the first seat announced is taken; its listener is added at once, so that the
  // capabilities sent after the bind are not missed.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
    // Binding above the offered version is a protocol error: an offer of 7 is bound as 5, an offer
    // of 3 as 3.
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    wl_seat_add_listener(self->seat_, &kSeatListener, self);
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
             version >= kKeyboardKeySince && self->input_ == nullptr) {
    self->input_ = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kKeyboardKeySince));
  }
}

void FakeInputKeyboard::OnSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  static_cast<FakeInputKeyboard*>(data)->seatCapabilities_ = capabilities;
}

// Runs inside whichever call dispatches events, so the layout can change after Open. A keymap that
// cannot be mapped or compiled leaves the previous one in use.
void FakeInputKeyboard::OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd,
                                 uint32_t size) {
  auto* self = static_cast<FakeInputKeyboard*>(data);
  if (format == kKeymapFormatXkbV1 && size > 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      const char* text = static_cast<const char*>(map);
      // The size normally counts a closing NUL; strnlen stops there, or at size when there is
      // none.
      self->keymap_.Set(std::string(text, strnlen(text, size)));
      munmap(map, size);
    }
  }
  // The descriptor arrives with the event and is ours, so it is closed whatever the format;
  // otherwise each new keymap would leak one.
  close(fd);
}

std::unique_ptr<FakeInputKeyboard> FakeInputKeyboard::Open(std::function<void(int)> wait,
                                                           KeySender fallback) {
  auto self = std::unique_ptr<FakeInputKeyboard>(new FakeInputKeyboard(std::move(wait)));
  self->fallback_ = std::move(fallback);
  self->display_ = wl_display_connect(nullptr);
  if (self->display_ == nullptr) return nullptr;
  self->registry_ = wl_display_get_registry(self->display_);
  wl_registry_add_listener(self->registry_, &kRegistryListener, self.get());
  // OnGlobal runs within this round trip, so seat_ and input_ are settled when it returns. The
  // early returns need no cleanup of their own, as the destructor skips what is still null.
  if (wl_display_roundtrip(self->display_) < 0) return nullptr;
  if (self->input_ == nullptr && !self->fallback_) return nullptr;
  // KWin lets every program it offers the interface to in; the reason is
  // what a compositor that asks the user would show.
  if (self->input_ != nullptr)
    org_kde_kwin_fake_input_authenticate(self->input_, "Kivra",
                                         "types the keys that move your editor's caret to a heading");
  // The seat's capabilities, and the keyboard's keymap once it has one:
  // KWin's own layout, the one our evdev codes go through.
  if (wl_display_roundtrip(self->display_) < 0) return nullptr;
  // Asking a seat without the keyboard capability for a keyboard is a protocol error, which would
  // end the connection.
  if (self->seat_ != nullptr && (self->seatCapabilities_ & kSeatKeyboard) != 0) {
    self->keyboard_ = wl_seat_get_keyboard(self->seat_);
    wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self.get());
    if (wl_display_roundtrip(self->display_) < 0) return nullptr;
  }
  if (!self->keymap_.Valid()) {
    // No keyboard on the seat yet (a headless KWin): KWin then types with
    // the layout of its rules, which without a configuration is this one.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context != nullptr) {
      const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
      if (xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        // Set takes text and compiles it in its own context, so this keymap is written out as a
        // string, which xkbcommon allocates and we free.
        if (char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
          self->keymap_.Set(text);
          free(text);
        }
        xkb_keymap_unref(keymap);
      }
      xkb_context_unref(context);
    }
  }
  // From here on a keymap is present for good: a later Set that fails keeps the old one.
  if (!self->keymap_.Valid()) return nullptr;
  return self;
}

FakeInputKeyboard::~FakeInputKeyboard() {
  // The releases come first, while the connection and the fallback they go through still exist.
  // The round trip below then delivers the requests still buffered before the disconnect.
  ReleaseAll();
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (input_ != nullptr) org_kde_kwin_fake_input_destroy(input_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) {
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
  }
}

void FakeInputKeyboard::DispatchPending() {
  if (display_ == nullptr || broken_) return;
  // A nonzero result means events are already queued, and they are dispatched below without
  // reading. After a zero, the read must be either done or cancelled; the poll with timeout 0
  // chooses without blocking.
  if (wl_display_prepare_read(display_) == 0) {
    wl_display_flush(display_);
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) wl_display_read_events(display_);
    else wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) broken_ = true;
}

void FakeInputKeyboard::Send(uint32_t evdev, bool down) {
  if (broken_) return;
  if (input_ == nullptr) {
    // One refusal is final: nothing sets broken_ back, so later events are dropped, releases
    // included.
    if (!fallback_(evdev, down)) broken_ = true;
    return;
  }
  org_kde_kwin_fake_input_keyboard_key(input_, evdev, down ? 1 : 0);
  // One event at a time: KWin hands each to the focused client before the
  // next comes.
  if (wl_display_roundtrip(display_) < 0) broken_ = true;
}

void FakeInputKeyboard::KeyDown(uint8_t virtualKey) {
  const uint32_t evdev = keymap_.EvdevForVirtualKey(virtualKey);
  // Code 0 means the layout lacks the key; it is neither sent nor counted.
  if (evdev == 0) return;
  Send(evdev, true);
  ++pressed_[evdev];
}

void FakeInputKeyboard::KeyUp(uint8_t virtualKey) {
  const uint32_t evdev = keymap_.EvdevForVirtualKey(virtualKey);
  if (evdev == 0) return;
  // Ctrl+End: Ctrl down counts 1, so End's release is a chord and waits 50 ms; Ctrl's own release
  // does not. Shift alone makes no chord.
  const bool chord = virtualKey != vk::kShift && virtualKey != vk::kControl &&
                     virtualKey != vk::kMenu && ChordHeld();
  Send(evdev, false);
  if (pressed_[evdev] > 0) --pressed_[evdev];
  // The wait comes last because the program's events run in it, and they should find the key sent
  // and counted as up.
  if (chord) wait_(kChordPauseMs);
}

bool FakeInputKeyboard::ChordHeld() const {
  for (const uint8_t modifier : {vk::kControl, vk::kMenu}) {
    const auto it = pressed_.find(keymap_.EvdevForVirtualKey(modifier));
    if (it != pressed_.end() && it->second > 0) return true;
  }
  return false;
}

void FakeInputKeyboard::ReleaseAll() {
  // Goes by the evdev codes that were counted, without the keymap. With the counts at 0, a second
  // call sends nothing.
  for (auto& [evdev, count] : pressed_) {
    if (count > 0) Send(evdev, false);
    count = 0;
  }
}

}  // namespace kivra::kwin
