// The keyboard side of the X11 desktop: XTest key events by virtual key,
// keycodes lent to keys and characters the layout lacks, the XKB lock state,
// what the user holds down (XQueryKeymap), and the events that tell of a
// changed layout. Internal to the X11 desktop.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_keyboard_journal.h"
#include "platform/desktop/paste_watch.h"
#include "platform/desktop/x11_keymap.h"

namespace kivra::x11 {

class Keyboard {
 public:
  // `wait` lets the program's events run for the given milliseconds. What
  // an earlier process on this display left lent when it was killed (a
  // keycode, a lock tapped off) is given back first.
  Keyboard(Display* display, std::function<void(int ms)> wait);
  // Nothing may stay pressed or lent after us.
  ~Keyboard() { ReleaseAll(); }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  void KeyDown(uint8_t virtualKey);
  void KeyUp(uint8_t virtualKey);
  bool LockOn(uint8_t virtualKey);
  uint16_t Scan(uint8_t byte);
  bool TypeCharacter(std::string_view cp932Char);
  // See IDesktop::SetPressCheck.
  void SetPressCheck(std::function<bool()> mayPress) { pressCheck_ = std::move(mayPress); }
  UserKeys HeldByUser();
  void ReleaseAll();

  // Reads what the server has sent (keymap and layout changes).
  void HandlePendingEvents();

 private:
  bool IsChordKey(uint8_t virtualKey);
  bool ModifierDown();
  void TakePendingPause();
  // Waits until the active window has handled the chord sent last (see
  // kPingTimeoutMs); false when it answers no ping.
  bool SettleAfterChord();
  bool Ping(Window target);
  bool AnswersPing(Window target);
  bool Press(unsigned keycode);
  unsigned BorrowKeycode(uint8_t virtualKey);
  void LendKeycode(unsigned keycode, KeySymbol sym);
  void ReturnKeycode(unsigned keycode);
  void GiveBackLeftOvers();
  void TapKeycode(unsigned keycode);

  Display* dpy_;
  std::function<void(int)> wait_;
  Keymap keymap_;
  int xkbEventBase_ = -1;
  std::map<unsigned, int> pressed_;          // keycode → times down
  std::map<uint8_t, unsigned> downKeycode_;  // virtual key → keycode it went down on
  std::map<uint8_t, unsigned> borrowed_;     // virtual key → spare keycode lent to it
  unsigned lentForCharacter_ = 0;            // spare keycode lent to a typed character
  bool pausePending_ = false;                // a chord went out; pause before the next key
  uint64_t contentAtChord_ = 0;              // SeenClipboardRequests().content when it did
  long pingToken_ = 0;                       // the last ping sent
  long pongToken_ = -1;                      // the last answer heard
  std::map<Window, bool> answersPing_;       // whether a window offers _NET_WM_PING
  KeyboardJournal journal_;
  LentKeys lent_;                            // what the journal says now
  std::function<bool()> pressCheck_;
  PlainKeys plainKeys_;
};

}  // namespace kivra::x11
