// The desktop when there is no X display: no windows, so reading from an
// application and jumping report that the target's window is not found.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "platform/desktop/desktop.h"

namespace kivra {

class NoDesktop : public IDesktop {
 public:
  NoDesktop() { clock_.start(); }
  std::vector<WindowId> WindowsTopDown() override { return {}; }
  std::string WindowTitle(WindowId) override { return {}; }
  std::string WindowClass(WindowId) override { return {}; }
  uint32_t WindowProcessId(WindowId) override { return 0; }
  bool IsMinimized(WindowId) override { return false; }
  void Restore(WindowId) override {}
  bool BringToFront(WindowId) override { return false; }
  WindowId ForegroundWindow() override { return 0; }
  void PumpStep() override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  int64_t NowMs() override { return clock_.elapsed(); }
  void KeyDown(uint8_t) override {}
  void KeyUp(uint8_t) override {}
  bool LockOn(uint8_t) override { return false; }
  uint16_t KeyScan(uint8_t) override { return kNoKey; }
  bool TypeCharacter(std::string_view) override { return false; }

 private:
  QElapsedTimer clock_;
};

}  // namespace kivra
