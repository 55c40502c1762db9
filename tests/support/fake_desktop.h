// A desktop in memory for tests: windows with titles, a foreground window, a
// US keyboard layout, lock states, and a log of every key event and typed
// character, so that the sender and the activation can be checked event by
// event.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"

namespace kivra {

struct FakeWindow {
  WindowId id = 0;
  std::string title;  // code page 932, as the window reports it (before the 254-byte cut)
  std::string className;
  uint32_t processId = 0;
  bool minimized = false;
  bool refusesFront = false;  // BringToFront fails for it
  int pumpsUntilFront = 0;    // pump steps before it really becomes the foreground
};

class FakeDesktop : public IDesktop {
 public:
  FakeDesktop();

  // Windows are kept top first; AddWindow puts a window on top.
  FakeWindow& AddWindow(const std::string& title, uint32_t processId = 0);
  FakeWindow* Find(WindowId w);

  // Every key event and typed character, e.g. "D11 D24 U24 U11 C8ca9",
  // D/U = key down/up with the virtual key in hex, C = a typed character.
  std::string KeyLog() const;
  void ClearKeyLog() { log_.clear(); }
  // Puts a mark of the test's own into the log (e.g. a clipboard change), so
  // that its order against the key events can be checked.
  void Note(const std::string& entry) { log_.push_back(entry); }
  // The modifier keys held now (virtual keys pressed and not released).
  std::vector<uint8_t> KeysHeld() const;

  // Other activity, for the activation tests.
  std::vector<WindowId> restored;
  std::vector<WindowId> frontRequests;
  int pumpSteps = 0;
  int titleReads = 0;
  bool capsLock = false;
  bool kanaLock = false;
  bool typingFails = false;
  // What the user holds on the keyboard, as UserHeldKeys reports it.
  UserKeys userKeys;
  // Windows put into (true) or taken out of (false) the always-on-top band.
  std::vector<std::pair<WindowId, bool>> alwaysOnTop;
  // Called at every pump step (the program's own events running).
  std::function<void()> onPump;
  // Called after every key that goes down, so that a test can change the
  // world in the middle of a script (the foreground, the user's keys).
  std::function<void(uint8_t virtualKey)> onKeyDown;

  void SetKeyScan(uint8_t byte, uint16_t value) { layout_[byte] = value; }

  std::vector<WindowId> WindowsTopDown() override;
  std::string WindowTitle(WindowId w) override;
  std::string WindowClass(WindowId w) override;
  uint32_t WindowProcessId(WindowId w) override;
  bool IsMinimized(WindowId w) override;
  void Restore(WindowId w) override;
  bool BringToFront(WindowId w) override;
  WindowId ForegroundWindow() override { return foreground_; }
  void SetForeground(WindowId w) { foreground_ = w; }
  void LockFocus(bool locked) override { focusLocked = locked; }
  bool focusLocked = false;
  bool SetAlwaysOnTop(WindowId w, bool above) override {
    alwaysOnTop.emplace_back(w, above);
    return true;
  }
  void PumpStep() override;
  int64_t NowMs() override { return clockMs_; }
  void AdvanceClock(int64_t ms) { clockMs_ += ms; }

  void KeyDown(uint8_t virtualKey) override;
  void KeyUp(uint8_t virtualKey) override;
  bool LockOn(uint8_t virtualKey) override;
  UserKeys UserHeldKeys() override { return userKeys; }
  uint16_t KeyScan(uint8_t byte) override;
  bool TypeCharacter(std::string_view cp932Char) override;
  // The check runs before every press under the focus lock, as on a real
  // desktop; a refused press is logged as "-" with its key ("-C" for a
  // character) and not sent.
  void SetPressCheck(std::function<bool()> mayPress) override { pressCheck_ = std::move(mayPress); }
  bool HasPressCheck() const { return static_cast<bool>(pressCheck_); }
  int checksUnderLock = 0;
  // Runs right before each press is checked: the world moving between a
  // caller's own look at it and the key.
  std::function<void()> beforePress;

  static constexpr int64_t kMsPerPump = 5;

 private:
  std::vector<FakeWindow> windows_;  // top first
  WindowId nextId_ = 0x1000;
  WindowId foreground_ = 0;
  WindowId pendingFront_ = 0;
  int pendingPumps_ = 0;
  int64_t clockMs_ = 0;
  std::vector<std::string> log_;
  std::map<uint8_t, int> held_;
  std::map<uint8_t, uint16_t> layout_;
  bool PressAllowed();
  std::function<bool()> pressCheck_;
};

}  // namespace kivra
