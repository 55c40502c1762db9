// Kivra's keys on KWin: the fake input protocol (org_kde_kwin_fake_input),
// which KWin offers only to a program whose installed desktop entry names
// its executable (Exec=) and asks for the interface
// (X-KDE-Wayland-Interfaces). Keys go in as evdev codes of KWin's own
// keymap, one event at a time with a round trip after each, and the program's
// events run for a moment after each chord, as with the other drivers.
// Internal to the KWin driver.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/kwin/kwin_keymap.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;
struct org_kde_kwin_fake_input;

namespace kivra::kwin {

// As on the other Wayland drivers: a paste asks the clipboard's owner (often
// Kivra itself), and the keys after a chord must not overtake it. 50 ms is
// the X11 driver's old pause (mousepad: none of eight jumps landed without
// it), the pacing the KWin suites were measured with; it stays fixed here.
inline constexpr int kChordPauseMs = 50;

class FakeInputKeyboard {
 public:
  // Sends one evdev key event another way (the RemoteDesktop portal);
  // false when it was refused.
  using KeySender = std::function<bool(uint32_t evdev, bool down)>;

  // Connects to $WAYLAND_DISPLAY. Keys go through KWin's fake input, or
  // through `fallback` when KWin does not offer this program the fake input.
  // nullptr when there is no compositor, or neither way.
  static std::unique_ptr<FakeInputKeyboard> Open(std::function<void(int ms)> wait,
                                                 KeySender fallback = {});
  // Whether the keys go through KWin's fake input (not the fallback).
  bool ThroughFakeInput() const { return input_ != nullptr; }
  // Nothing may stay pressed after us.
  ~FakeInputKeyboard();
  FakeInputKeyboard(const FakeInputKeyboard&) = delete;
  FakeInputKeyboard& operator=(const FakeInputKeyboard&) = delete;

  void KeyDown(uint8_t virtualKey);
  void KeyUp(uint8_t virtualKey);
  uint16_t Scan(uint8_t byte) { return keymap_.ScanByte(byte); }
  void ReleaseAll();
  // Handles what KWin sent (a new keymap), without waiting.
  void DispatchPending();

  // Wayland callbacks.
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
  static void OnKeymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size);

 private:
  explicit FakeInputKeyboard(std::function<void(int)> wait) : wait_(std::move(wait)) {}
  void Send(uint32_t evdev, bool down);
  bool ChordHeld() const;

  std::function<void(int)> wait_;
  KeySender fallback_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  org_kde_kwin_fake_input* input_ = nullptr;
  uint32_t seatCapabilities_ = 0;
  bool broken_ = false;
  KWinKeymap keymap_;
  std::map<uint32_t, int> pressed_;  // evdev code → times down
};

}  // namespace kivra::kwin
