// The narrow view of the desktop that window activation, the keystroke
// sender and the main window need: top-level windows, the foreground, the
// always-on-top band, key events by Win32 virtual-key code, lock states,
// the keys the user holds and the keyboard layout. Implementations: X11
// (x11_desktop.h), none (null_desktop.h, where there is no X display) and a
// recording fake (tests/support/fake_desktop.h); system_desktop.h picks the real one.
// No Xlib here: windows are plain integers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivra {

using WindowId = uint64_t;  // 0 is "no window"

// Win32 virtual-key codes the callers use by name.
namespace vk {
inline constexpr uint8_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D,
                         kShift = 0x10, kControl = 0x11, kMenu = 0x12,
                         kCapital = 0x14, kKana = 0x15, kKanji = 0x19,
                         kEscape = 0x1B, kSpace = 0x20, kLeft = 0x25,
                         kRight = 0x27;
}  // namespace vk

// The result of a layout lookup, as VkKeyScanA gives it: low byte the
// virtual key, high byte the shift state; kNoKey when the layout has no key.
inline constexpr uint16_t kNoKey = 0xFFFF;
inline constexpr uint16_t kShiftBit = 0x100, kCtrlBit = 0x200,
                          kAltBit = 0x400, kKanaBit = 0x800;

// The keys the user holds down at this moment, apart from the ones this
// desktop pressed itself.
struct UserKeys {
  bool anyHeld = false;     // any key at all, lock and modifier keys included
  bool escapeHeld = false;  // among them, Escape
};

class IDesktop {
 public:
  virtual ~IDesktop() = default;

  // ---- windows ----
  // Every top-level window, visible or not, from the top of the stacking
  // order down.
  virtual std::vector<WindowId> WindowsTopDown() = 0;
  // The title in code page 932, cut to at most 254 bytes; "" when none.
  virtual std::string WindowTitle(WindowId w) = 0;
  // The window's class ("" when it has none).
  virtual std::string WindowClass(WindowId w) = 0;
  // The id of the process that owns the window; 0 when unknown.
  virtual uint32_t WindowProcessId(WindowId w) = 0;
  virtual bool IsMinimized(WindowId w) = 0;
  // Brings a minimised window back; returns once the request is sent.
  virtual void Restore(WindowId w) = 0;
  // Asks for the window to become the foreground window; false when the
  // request could not be made at all (the window is gone).
  virtual bool BringToFront(WindowId w) = 0;
  virtual WindowId ForegroundWindow() = 0;
  // Puts a top-level window of this program into the band above all others
  // (or takes it out); false when the desktop has no such band.
  virtual bool SetAlwaysOnTop(WindowId w, bool above) = 0;
  // While locked, no other program can move the keyboard focus (nor do
  // anything else), so that a check of the foreground and the key sent after
  // it see the same window. Keep it to a few requests and run no events
  // meanwhile: the program's own windows wait too.
  virtual void LockFocus(bool locked) = 0;
  // One step of the program's own event handling.
  virtual void PumpStep() = 0;
  // A monotonic clock in milliseconds, for bounded waits.
  virtual int64_t NowMs() = 0;

  // ---- keyboard ----
  virtual void KeyDown(uint8_t virtualKey) = 0;
  virtual void KeyUp(uint8_t virtualKey) = 0;
  // Whether a lock (vk::kCapital, vk::kKana) is on or its key held down.
  virtual bool LockOn(uint8_t virtualKey) = 0;
  // Read from the keyboard itself (the user's real keys), not from events.
  virtual UserKeys UserHeldKeys() = 0;
  // The layout lookup of one byte (VkKeyScanA): virtual key | shift bits,
  // or kNoKey.
  virtual uint16_t KeyScan(uint8_t byte) = 0;
  // Types one character (one or two code page 932 bytes) that has no key on
  // the layout into the focus window, once the target has handled its
  // pending input. False when it could not be typed (nothing was sent).
  virtual bool TypeCharacter(std::string_view cp932Char) = 0;
  // Contract: until set again (an empty function clears it), `mayPress` runs
  // right before every key press this desktop sends (KeyDown and the press
  // inside TypeCharacter), under LockFocus where the desktop has a lock, and a
  // false answer keeps that press (and TypeCharacter's whole character) from
  // going out; it must be quick and run no events.
  virtual void SetPressCheck(std::function<bool()> mayPress) = 0;
};

}  // namespace kivra
