// What the keyboard has lent out on one display, written down while it is
// lent: spare keycodes given a keysym, and taps of Caps Lock and Kana not
// yet undone. A start after a kill (SIGKILL, a crash) reads what a process
// that no longer exists left there and gives it back. Internal to the X11
// desktop.
#pragma once

#include <map>
#include <string>

namespace kivra::x11 {

struct LentKeys {
  std::map<unsigned, unsigned long> keycodes;  // spare keycode → the keysym lent to it
  bool capsTapped = false;  // an odd number of Caps Lock taps: the lock is the other way round
  bool kanaTapped = false;
  bool Empty() const { return keycodes.empty() && !capsTapped && !kanaTapped; }
};

class KeyboardJournal {
 public:
  // The journal of `displayName` in $XDG_RUNTIME_DIR; none (every call does
  // nothing) without a runtime directory.
  explicit KeyboardJournal(const std::string& displayName);

  // What a process that no longer exists left lent (empty when none did, or
  // when the writer still runs: another Kivra on the same display).
  LentKeys LeftByEndedProcess() const;
  // Records what this process has lent now; the file goes when nothing is.
  void Write(const LentKeys& lent) const;

 private:
  std::string path_;
};

}  // namespace kivra::x11
