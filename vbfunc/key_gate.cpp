#include "vbfunc/key_gate.h"

#include "vbfunc/script_stop.h"

namespace kivra {

bool KeyGate::MayGoOn() {
  if (status_ == ScriptStatus::kDone) status_ = Check();
  return status_ == ScriptStatus::kDone;
}

ScriptStatus KeyGate::Check() {
  if (ScriptStopRequested()) return ScriptStatus::kProgramEnding;
  const UserKeys held = Inner().UserHeldKeys();
  if (held.escapeHeld) return ScriptStatus::kEscape;
  if (held.anyHeld) return ScriptStatus::kUserKey;
  if (!TargetHasFocus(Inner(), target_)) return ScriptStatus::kFocusLeft;
  return ScriptStatus::kDone;
}

void KeyGate::KeyDown(uint8_t virtualKey) {
  if (!MayGoOn()) return;
  // The check just made may be overtaken by the window manager moving the
  // focus before the key is handled; under the focus lock the foreground is
  // looked at again and the key handled with no one acting in between.
  if (target_.window != 0) {
    Inner().LockFocus(true);
    if (!BelongsToTarget(Inner(), target_, Inner().ForegroundWindow())) {
      Inner().LockFocus(false);
      status_ = ScriptStatus::kFocusLeft;
      return;
    }
    Inner().KeyDown(virtualKey);
    Inner().LockFocus(false);
  } else {
    Inner().KeyDown(virtualKey);
  }
  ++down_[virtualKey];
}

void KeyGate::KeyUp(uint8_t virtualKey) {
  // A release whose press was held back would be a key event of our own
  // making into a window that is not the target.
  const auto it = down_.find(virtualKey);
  if (it == down_.end() || it->second == 0) return;
  --it->second;
  Inner().KeyUp(virtualKey);
}

bool KeyGate::TypeCharacter(std::string_view cp932Char) {
  if (!MayGoOn()) return false;
  return Inner().TypeCharacter(cp932Char);
}

}  // namespace kivra
