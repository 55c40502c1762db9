// What stands between the keys of an operation (a reading, a jump) and the
// desktop. One gate serves every script of the operation; before every key
// that goes down and every typed character it asks whether the operation
// may still go on:
//   - the program is not ending (RequestScriptStop),
//   - the user has not pressed Escape, nor any other key of their own (a
//     key the user holds would combine with Kivra's: Shift turns Ctrl+Home
//     into Ctrl+Shift+Home),
//   - the foreground window is still the target or a window of its process.
// The question is asked twice: once with time to let a foreground of "no
// window" settle, and once more by the desktop itself right before the
// press, under its focus lock, so that nobody moves the focus in between.
// At the first "no" the operation stops for good: nothing more goes down in
// this script or any later one, and only the releases of keys it let down
// still pass, so no key stays pressed. The reason is kept for the caller,
// who tells the user once.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/desktop/forwarding_desktop.h"
#include "platform/ports.h"
#include "vbfunc/key_target.h"

namespace kivra {

// Why an operation's keys ended.
enum class ScriptStatus {
  kDone,           // every key was sent
  kFocusLeft,      // the foreground window left the target (and its process)
  kEscape,         // the user pressed Escape
  kUserKey,        // the user pressed or held a key of their own
  kProgramEnding,  // the program is ending (a termination signal)
};

// How often a pause between scripts looks at the keyboard and the
// foreground: a tap of Escape lasts longer than this.
inline constexpr int kPauseWatchMs = 20;

class KeyGate : public ForwardingDesktop {
 public:
  KeyGate(IDesktop& inner, const KeyTarget& target)
      : ForwardingDesktop(inner), target_(target) {}

  const KeyTarget& Target() const { return target_; }
  // The desktop behind the gate, for what is due even after a stop (the
  // user's lock states given back).
  IDesktop& Ungated() { return Inner(); }
  ScriptStatus Reason() const { return status_; }
  bool Stopped() const { return status_ != ScriptStatus::kDone; }
  // Asks the questions now; false (and Stopped) when the operation must stop.
  bool MayGoOn();
  // Lets `ms` pass with the program's events running, asking the questions
  // every few milliseconds, so that a key the user taps between two scripts
  // is not missed; false (and Stopped) when the operation must stop.
  bool Pause(IWaiter& waiter, int ms);
  // Asks only about the keyboard and the program's end (while a window the
  // target opens is awaited); false (and Stopped) when the operation must stop.
  bool KeyboardStillFree();
  // A window the operation itself brought up (a save dialog, where the
  // target's process is unknown) takes keys too from now on.
  void Admit(WindowId window) { admitted_ = window; }

  // Keys and characters, gated.
  void KeyDown(uint8_t virtualKey) override;
  void KeyUp(uint8_t virtualKey) override;
  bool TypeCharacter(std::string_view cp932Char) override;

 private:
  // The questions without waiting for anything: safe under the focus lock.
  ScriptStatus CheckNow(WindowId foreground);
  // Runs `send` with the desktop's press check set to CheckNow, cleared on
  // every way out; false when the check refused the press.
  template <class Send>
  bool SendChecked(Send&& send);

  bool Belongs(WindowId foreground);

  KeyTarget target_;
  WindowId admitted_ = 0;
  ScriptStatus status_ = ScriptStatus::kDone;
  std::map<uint8_t, int> down_;  // keys let down and not yet released
};

}  // namespace kivra
