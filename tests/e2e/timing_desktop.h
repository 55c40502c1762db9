// A desktop that passes every call on and notes when the last key event
// went out, to measure how long a jump takes up to its last key.
#pragma once

#include <chrono>

#include "platform/desktop/desktop.h"

namespace kivra {

class TimingDesktop : public IDesktop {
 public:
  explicit TimingDesktop(IDesktop& inner) : d_(inner) {}
  std::chrono::steady_clock::time_point lastKey{};
  int keyEvents = 0;

  std::vector<WindowId> WindowsTopDown() override { return d_.WindowsTopDown(); }
  std::string WindowTitle(WindowId w) override { return d_.WindowTitle(w); }
  std::string WindowClass(WindowId w) override { return d_.WindowClass(w); }
  uint32_t WindowProcessId(WindowId w) override { return d_.WindowProcessId(w); }
  bool IsMinimized(WindowId w) override { return d_.IsMinimized(w); }
  void Restore(WindowId w) override { d_.Restore(w); }
  bool BringToFront(WindowId w) override { return d_.BringToFront(w); }
  WindowId ForegroundWindow() override { return d_.ForegroundWindow(); }
  bool SetAlwaysOnTop(WindowId w, bool above) override { return d_.SetAlwaysOnTop(w, above); }
  void PumpStep() override { d_.PumpStep(); }
  int64_t NowMs() override { return d_.NowMs(); }
  void KeyDown(uint8_t v) override { d_.KeyDown(v); Note(); }
  void KeyUp(uint8_t v) override { d_.KeyUp(v); Note(); }
  bool LockOn(uint8_t v) override { return d_.LockOn(v); }
  UserKeys UserHeldKeys() override { return d_.UserHeldKeys(); }
  uint16_t KeyScan(uint8_t b) override { return d_.KeyScan(b); }
  bool TypeCharacter(std::string_view c) override {
    const bool typed = d_.TypeCharacter(c);
    Note();
    return typed;
  }

 private:
  void Note() {
    lastKey = std::chrono::steady_clock::now();
    ++keyEvents;
  }
  IDesktop& d_;
};

}  // namespace kivra
