/*
 * Joins a window side and a keyboard side on one X connection and forwards the desktop calls to
 * them. The factory opens the display, checks for XTest and hands the connection over. Waits the
 * keyboard asks for come back here as pump steps, which read its X events before running the
 * program's own pump, so a ping's answer can arrive during a wait.
 */
#include "platform/desktop/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

#include "platform/desktop/x11_atoms.h"
#include "platform/desktop/x11_handles.h"
#include "platform/desktop/x11_keyboard.h"
#include "platform/desktop/x11_windows.h"

namespace kivra {
namespace {

constexpr int kPumpRestMs = 1;

// One connection shared by the window and the keyboard side. Members are
// destroyed in reverse order: the keyboard lets go of its keys before the
// connection closes.
class X11Desktop : public IDesktop {
 public:
  X11Desktop(x11::DisplayHandle display, std::function<void()> pump)
      : display_(std::move(display)),
        pump_(std::move(pump)),
        atoms_(x11::Atoms::Intern(display_.get())),
        windows_(display_.get(), atoms_),
        keyboard_(display_.get(), [this](int ms) { Wait(ms); }) {}

  // ---- windows ----
  std::vector<WindowId> WindowsTopDown() override {
    const auto ids = windows_.TopDown();
    return std::vector<WindowId>(ids.begin(), ids.end());
  }
  std::string WindowTitle(WindowId w) override { return windows_.Title(w); }
  std::string WindowClass(WindowId w) override { return windows_.Class(w); }
  uint32_t WindowProcessId(WindowId w) override { return windows_.ProcessId(w); }
  bool IsMinimized(WindowId w) override { return windows_.IsMinimized(w); }
  void Restore(WindowId w) override { windows_.Restore(w); }
  bool BringToFront(WindowId w) override { return windows_.BringToFront(w); }
  WindowId ForegroundWindow() override { return windows_.Foreground(); }
  bool SetAlwaysOnTop(WindowId w, bool above) override { return windows_.SetAbove(w, above); }
  void LockFocus(bool locked) override {
    if (locked) {
      XGrabServer(display_.get());
    } else {
      // The keys sent under the lock are handled before others may act.
      XSync(display_.get(), False);
      XUngrabServer(display_.get());
      // The ungrab is only queued until this flush; other clients stay blocked until the server
      // gets it.
      XFlush(display_.get());
    }
  }

  void PumpStep() override {
    keyboard_.HandlePendingEvents();
    if (pump_) pump_();
    // A short rest, so that a poll built on pump steps does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPumpRestMs));
  }

  // Steady, so that setting the system time cannot stretch or cut a wait.
  int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // ---- keyboard ----
  void KeyDown(uint8_t virtualKey) override { keyboard_.KeyDown(virtualKey); }
  void KeyUp(uint8_t virtualKey) override { keyboard_.KeyUp(virtualKey); }
  bool LockOn(uint8_t virtualKey) override { return keyboard_.LockOn(virtualKey); }
  UserKeys UserHeldKeys() override { return keyboard_.HeldByUser(); }
  uint16_t KeyScan(uint8_t byte) override { return keyboard_.Scan(byte); }
  bool TypeCharacter(std::string_view cp932Char) override {
    return keyboard_.TypeCharacter(cp932Char);
  }
  // The keyboard runs the check under a server grab, so it must not wait for another X client. An
  // empty function means no check and no grab.
  void SetPressCheck(std::function<bool()> mayPress) override {
    keyboard_.SetPressCheck(std::move(mayPress));
  }

 private:
  // Takes at least one step, even for 0 ms: the keyboard's ping loop passes 0 and needs that step
  // to read the answer. For 60 ms from 1000, steps go on until the clock reads 1060 or more.
  void Wait(int ms) {
    const int64_t until = NowMs() + ms;
    do {
      PumpStep();
    } while (NowMs() < until);
  }

  // Construction follows this order too: the members below use the connection, and windows_ also
  // needs the atoms.
  x11::DisplayHandle display_;
  std::function<void()> pump_;
  x11::Atoms atoms_;
  x11::Windows windows_;
  x11::Keyboard keyboard_;
};

}  // namespace

std::unique_ptr<IDesktop> CreateX11Desktop(std::function<void()> pump, const char* displayName) {
  x11::DisplayHandle display(XOpenDisplay(displayName));
  if (display == nullptr) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  // Key events go through XTest, so a server without it is refused; the handle closes the
  // connection.
  if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) return nullptr;
  return std::make_unique<X11Desktop>(std::move(display), std::move(pump));
}

}  // namespace kivra
