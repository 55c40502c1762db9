// A desktop that passes every call on to another one: the base of the
// decorators (the key gate, a timing wrapper), which override only the calls
// they change. A method added to IDesktop is forwarded here once.
#pragma once

#include <utility>

#include "platform/desktop/desktop.h"

namespace kivra {

class ForwardingDesktop : public IDesktop {
 public:
  explicit ForwardingDesktop(IDesktop& inner) : inner_(inner) {}

  std::vector<WindowId> WindowsTopDown() override { return inner_.WindowsTopDown(); }
  std::string WindowTitle(WindowId w) override { return inner_.WindowTitle(w); }
  std::string WindowClass(WindowId w) override { return inner_.WindowClass(w); }
  uint32_t WindowProcessId(WindowId w) override { return inner_.WindowProcessId(w); }
  bool IsMinimized(WindowId w) override { return inner_.IsMinimized(w); }
  void Restore(WindowId w) override { inner_.Restore(w); }
  bool BringToFront(WindowId w) override { return inner_.BringToFront(w); }
  WindowId ForegroundWindow() override { return inner_.ForegroundWindow(); }
  bool SetAlwaysOnTop(WindowId w, bool above) override { return inner_.SetAlwaysOnTop(w, above); }
  void LockFocus(bool locked) override { inner_.LockFocus(locked); }
  void PumpStep() override { inner_.PumpStep(); }
  int64_t NowMs() override { return inner_.NowMs(); }

  void KeyDown(uint8_t virtualKey) override { inner_.KeyDown(virtualKey); }
  void KeyUp(uint8_t virtualKey) override { inner_.KeyUp(virtualKey); }
  bool LockOn(uint8_t virtualKey) override { return inner_.LockOn(virtualKey); }
  UserKeys UserHeldKeys() override { return inner_.UserHeldKeys(); }
  uint16_t KeyScan(uint8_t byte) override { return inner_.KeyScan(byte); }
  bool TypeCharacter(std::string_view cp932Char) override {
    return inner_.TypeCharacter(cp932Char);
  }
  void SetPressCheck(std::function<bool()> mayPress) override {
    inner_.SetPressCheck(std::move(mayPress));
  }

 protected:
  // The wrapped desktop, for an override that adds to the plain call.
  IDesktop& Inner() { return inner_; }

 private:
  IDesktop& inner_;
};

}  // namespace kivra
