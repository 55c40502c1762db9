// What stands between a running keystroke script and the desktop. Before
// every key that goes down and every typed character it asks whether the
// script may still go on:
//   - the program is not ending (RequestScriptStop),
//   - the user has not pressed Escape, nor any other key of their own (a
//     key the user holds would combine with Kivra's: Shift turns Ctrl+Home
//     into Ctrl+Shift+Home),
//   - the foreground window is still the target or a window of its process.
// At the first "no" the script stops at once: nothing more goes down, and
// only the releases of keys it let down still pass, so no key stays
// pressed. The reason is kept for the caller, who tells the user.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/desktop/forwarding_desktop.h"
#include "vbfunc/key_target.h"

namespace kivra {

// Why a script ended.
enum class ScriptStatus {
  kDone,           // every key was sent
  kFocusLeft,      // the foreground window left the target (and its process)
  kEscape,         // the user pressed Escape
  kUserKey,        // the user pressed or held a key of their own
  kProgramEnding,  // the program is ending (a termination signal)
};

class KeyGate : public ForwardingDesktop {
 public:
  KeyGate(IDesktop& inner, const KeyTarget& target)
      : ForwardingDesktop(inner), target_(target) {}

  ScriptStatus Reason() const { return status_; }
  bool Stopped() const { return status_ != ScriptStatus::kDone; }
  // Asks the questions now; false (and Stopped) when the script must stop.
  bool MayGoOn();

  // Keys and characters, gated.
  void KeyDown(uint8_t virtualKey) override;
  void KeyUp(uint8_t virtualKey) override;
  bool TypeCharacter(std::string_view cp932Char) override;

 private:
  ScriptStatus Check();

  KeyTarget target_;
  ScriptStatus status_ = ScriptStatus::kDone;
  std::map<uint8_t, int> down_;  // keys let down and not yet released
};

}  // namespace kivra
