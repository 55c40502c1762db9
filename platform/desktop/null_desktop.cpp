/*
 * Answers desktop calls as if no window and no key existed: queries give empty, zero, false or
 * kNoKey, and requests do nothing. Only the event pump and the clock do real work, so a caller's
 * timed wait still runs the program's events and still ends.
 */
#include "platform/desktop/null_desktop.h"

#include <chrono>
#include <thread>

namespace kivra {
namespace {

class NullDesktop : public IDesktop {
 public:
  explicit NullDesktop(std::function<void()> pump) : pump_(std::move(pump)) {}

  std::vector<WindowId> WindowsTopDown() override { return {}; }
  std::string WindowTitle(WindowId) override { return {}; }
  std::string WindowClass(WindowId) override { return {}; }
  uint32_t WindowProcessId(WindowId) override { return 0; }
  bool IsMinimized(WindowId) override { return false; }
  void Restore(WindowId) override {}
  bool BringToFront(WindowId) override { return false; }
  WindowId ForegroundWindow() override { return 0; }
  bool SetAlwaysOnTop(WindowId, bool) override { return false; }
  void LockFocus(bool) override {}
  void PumpStep() override {
    // The pump may be an empty function; calling one would throw std::bad_function_call.
    if (pump_) pump_();
    // A poll built on pump steps must not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int64_t NowMs() override {
    using namespace std::chrono;
    // Counted from the steady clock's arbitrary epoch: only differences between two calls mean
    // anything, and a change of the system time does not disturb them.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void KeyDown(uint8_t) override {}
  void KeyUp(uint8_t) override {}
  bool LockOn(uint8_t) override { return false; }
  UserKeys UserHeldKeys() override { return {}; }
  uint16_t KeyScan(uint8_t) override { return kNoKey; }
  bool TypeCharacter(std::string_view) override { return false; }
  void SetPressCheck(std::function<bool()>) override {}  // nothing is ever pressed

 private:
  std::function<void()> pump_;
};

}  // namespace

std::unique_ptr<IDesktop> CreateNullDesktop(std::function<void()> pump) {
  return std::make_unique<NullDesktop>(std::move(pump));
}

}  // namespace kivra
