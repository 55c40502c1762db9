#include "vbfunc/key_gate.h"

#include <algorithm>

#include "vbfunc/script_stop.h"

namespace kivra {

bool KeyGate::Belongs(WindowId foreground) {
  return target_.window == 0 || (foreground != 0 && foreground == admitted_) ||
         BelongsToTarget(Inner(), target_, foreground);
}

ScriptStatus KeyGate::CheckNow(WindowId foreground) {
  if (ScriptStopRequested()) return ScriptStatus::kProgramEnding;
  const UserKeys held = Inner().UserHeldKeys();
  if (held.escapeHeld) return ScriptStatus::kEscape;
  if (held.anyHeld) return ScriptStatus::kUserKey;
  if (!Belongs(foreground)) return ScriptStatus::kFocusLeft;
  return ScriptStatus::kDone;
}

bool KeyGate::MayGoOn() {
  if (status_ != ScriptStatus::kDone) return false;
  // A foreground of no window (the window manager between two windows, a
  // dialog opening) is given a moment to settle before it counts.
  const WindowId foreground =
      target_.window != 0 ? SettledForeground(Inner()) : Inner().ForegroundWindow();
  status_ = CheckNow(foreground);
  return status_ == ScriptStatus::kDone;
}

bool KeyGate::KeyboardStillFree() {
  if (status_ != ScriptStatus::kDone) return false;
  const ScriptStatus now = CheckNow(target_.window);
  // The foreground is not asked here: the caller watches it itself.
  if (now != ScriptStatus::kFocusLeft) status_ = now;
  return status_ == ScriptStatus::kDone;
}

bool KeyGate::Pause(IWaiter& waiter, int ms) {
  const int64_t end = waiter.NowMs() + std::max(ms, 0);
  while (MayGoOn()) {
    const int64_t left = end - waiter.NowMs();
    if (left <= 0) return true;
    waiter.Wait(static_cast<int>(std::min<int64_t>(left, kPauseWatchMs)));
  }
  return false;
}

template <class Send>
bool KeyGate::SendChecked(Send&& send) {
  if (!MayGoOn()) return false;
  // Cleared on every way out: a later press of the desktop's own (a lock
  // given back) is not this gate's to judge.
  struct Scope {
    IDesktop& desktop;
    ~Scope() { desktop.SetPressCheck({}); }
  } scope{Inner()};
  Inner().SetPressCheck([this] {
    status_ = CheckNow(Inner().ForegroundWindow());
    return status_ == ScriptStatus::kDone;
  });
  send();
  return !Stopped();
}

void KeyGate::KeyDown(uint8_t virtualKey) {
  if (SendChecked([&] { Inner().KeyDown(virtualKey); })) ++down_[virtualKey];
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
  bool typed = false;
  SendChecked([&] { typed = Inner().TypeCharacter(cp932Char); });
  return typed && !Stopped();
}

}  // namespace kivra
