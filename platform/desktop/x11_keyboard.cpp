#include "platform/desktop/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>

#include "jString/codec.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_error_trap.h"
#include "platform/desktop/paste_watch.h"

namespace kivra::x11 {
namespace {

// The single code point of a UTF-8 text, or 0 when it is not exactly one.
char32_t SingleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto b = static_cast<unsigned char>(utf8[0]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || utf8.size() != len) return 0;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return cp;
}

bool KeyDownIn(const char keys[32], unsigned keycode) {
  return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

}  // namespace

Keyboard::Keyboard(Display* display, std::function<void(int)> wait)
    : dpy_(display), wait_(std::move(wait)), keymap_(display), journal_(DisplayString(display)) {
  GiveBackLeftOvers();
  // A layout switch (setxkbmap, a desktop's layout menu) reaches an XKB
  // client as XKB events, not as core MappingNotify.
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(dpy_, &opcode, &xkbEventBase_, &error, &major, &minor))
    XkbSelectEvents(dpy_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  else
    xkbEventBase_ = -1;
  // A ping's answer is sent to the root window for the clients that listen
  // to its substructure (GTK) or to its structure (Qt).
  XWindowAttributes root{};
  XGetWindowAttributes(dpy_, DefaultRootWindow(dpy_), &root);
  XSelectInput(dpy_, DefaultRootWindow(dpy_),
               root.your_event_mask | SubstructureNotifyMask | StructureNotifyMask);
}

void Keyboard::KeyDown(uint8_t virtualKey) {
  TakePendingPause();
  // A target whose paste the pings did not see (GNOME Text Editor) has it
  // fetched first.
  plainKeys_.AwaitPasteBefore(virtualKey, wait_);
  HandlePendingEvents();
  unsigned kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) kc = BorrowKeycode(virtualKey);
  if (kc == 0) return;
  if (!Press(kc)) {
    if (pressed_[kc] == 0) {
      const auto borrowed = borrowed_.find(virtualKey);
      if (borrowed != borrowed_.end()) {
        ReturnKeycode(borrowed->second);
        borrowed_.erase(borrowed);
      }
    }
    return;
  }
  ++pressed_[kc];
  downKeycode_[virtualKey] = kc;
  plainKeys_.Down(virtualKey);
}

void Keyboard::KeyUp(uint8_t virtualKey) {
  const auto it = downKeycode_.find(virtualKey);
  const unsigned kc = it != downKeycode_.end() ? it->second : keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) return;
  XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
  XFlush(dpy_);
  if (pressed_[kc] > 0) --pressed_[kc];
  plainKeys_.Up(virtualKey);
  if (virtualKey == vk::kCapital || virtualKey == vk::kKana) {
    bool& tapped = virtualKey == vk::kCapital ? lent_.capsTapped : lent_.kanaTapped;
    tapped = !tapped;
    journal_.Write(lent_);
  }
  // The pause a chord needs is taken before the next key, once the script
  // has let go of Ctrl and Alt: a key the user types meanwhile stays a plain
  // key, and a kill during the pause leaves no modifier down.
  if (IsChordKey(virtualKey)) {
    pausePending_ = true;
    contentAtChord_ = SeenClipboardRequests().content;
  }
  const auto borrowed = borrowed_.find(virtualKey);
  if (borrowed != borrowed_.end() && pressed_[kc] == 0) {
    wait_(kRemapHoldMs);
    ReturnKeycode(borrowed->second);
    borrowed_.erase(borrowed);
  }
}

bool Keyboard::LockOn(uint8_t virtualKey) {
  const unsigned kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (virtualKey == vk::kKana && kc == 0) return false;  // the layout has no Kana key
  if (kc != 0) {
    char keys[32] = {};
    XQueryKeymap(dpy_, keys);
    if (KeyDownIn(keys, kc)) return true;
  }
  if (virtualKey == vk::kCapital) {
    XkbStateRec state{};
    if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success) return (state.locked_mods & LockMask) != 0;
  }
  return false;
}

uint16_t Keyboard::Scan(uint8_t byte) {
  HandlePendingEvents();
  return keymap_.ScanByte(byte);
}

bool Keyboard::TypeCharacter(std::string_view cp932Char) {
  const char32_t cp = SingleCodePoint(Cp932ToUtf8(cp932Char));
  if (cp == 0 || cp == 0xFFFD || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  const KeySymbol sym = cp < 0x100 ? cp : (0x01000000 | cp);
  const unsigned spare = keymap_.SpareKeycode();
  if (spare == 0) return false;
  TakePendingPause();
  // Let the target take in what it was sent before, then lend the keysym to
  // the spare key for one tap, and take it back only once the target has
  // had time to read the key with it.
  XSync(dpy_, False);
  wait_(kTargetSettleMs);
  LendKeycode(spare, sym);
  lentForCharacter_ = spare;
  if (!Press(spare)) {
    ReturnKeycode(spare);
    XSync(dpy_, False);
    return false;
  }
  XTestFakeKeyEvent(dpy_, spare, False, CurrentTime);
  XSync(dpy_, False);
  wait_(kRemapHoldMs);
  ReturnKeycode(spare);
  return true;
}

UserKeys Keyboard::HeldByUser() {
  char keys[32] = {};
  XQueryKeymap(dpy_, keys);
  UserKeys held;
  for (unsigned kc = 8; kc < 256; ++kc) {
    if (!KeyDownIn(keys, kc)) continue;
    const auto ours = pressed_.find(kc);
    if (ours != pressed_.end() && ours->second > 0) continue;
    held.anyHeld = true;
  }
  const unsigned escape = keymap_.KeycodeForVirtualKey(vk::kEscape);
  const auto ours = pressed_.find(escape);
  held.escapeHeld = escape != 0 && KeyDownIn(keys, escape) &&
                    (ours == pressed_.end() || ours->second == 0);
  return held;
}

void Keyboard::ReleaseAll() {
  for (auto& [keycode, count] : pressed_) {
    if (count > 0) XTestFakeKeyEvent(dpy_, keycode, False, CurrentTime);
    count = 0;
  }
  downKeycode_.clear();
  for (const auto& [virtualKey, keycode] : borrowed_) ReturnKeycode(keycode);
  borrowed_.clear();
  if (lentForCharacter_ != 0) ReturnKeycode(lentForCharacter_);
  XSync(dpy_, False);
  // An orderly end: the locks were given back by the scripts themselves.
  lent_ = {};
  journal_.Write(lent_);
}

void Keyboard::HandlePendingEvents() {
  // Our connection hears of keymap changes (ours and others'); the table is
  // read again at the next lookup. The round trip first makes sure that a
  // change made before this call has been heard of.
  XSync(dpy_, False);
  while (XPending(dpy_) > 0) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);
      keymap_.Invalidate();
    } else if (xkbEventBase_ >= 0 && e.type == xkbEventBase_) {
      keymap_.Invalidate();
    } else if (e.type == ClientMessage && e.xclient.format == 32 &&
               e.xclient.message_type == XInternAtom(dpy_, "WM_PROTOCOLS", False) &&
               static_cast<Atom>(e.xclient.data.l[0]) == XInternAtom(dpy_, "_NET_WM_PING", False)) {
      pongToken_ = e.xclient.data.l[1];
    }
  }
}

// Sends the press of `keycode` unless the press check refuses it. The check
// and the press run under a server grab: no other client (the window
// manager moving the focus included) acts between them, and the key is
// delivered before the grab ends.
bool Keyboard::Press(unsigned keycode) {
  if (!pressCheck_) {
    XTestFakeKeyEvent(dpy_, keycode, True, CurrentTime);
    XFlush(dpy_);
    return true;
  }
  XGrabServer(dpy_);
  struct Ungrab {
    Display* d;
    ~Ungrab() {
      XSync(d, False);
      XUngrabServer(d);
      XFlush(d);
    }
  } ungrab{dpy_};
  if (!pressCheck_()) return false;
  XTestFakeKeyEvent(dpy_, keycode, True, CurrentTime);
  return true;
}

bool Keyboard::ModifierDown() {
  for (uint8_t modifier : {vk::kControl, vk::kMenu}) {
    const auto it = downKeycode_.find(modifier);
    if (it != downKeycode_.end() && pressed_[it->second] > 0) return true;
  }
  return false;
}

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A chord's wait, once no Ctrl or Alt of ours is down; a group under a
// modifier (^(ab)) goes on without it.
void Keyboard::TakePendingPause() {
  if (!pausePending_ || ModifierDown()) return;
  pausePending_ = false;
  if (!SettleAfterChord()) wait_(kChordPauseMs);
}

bool Keyboard::SettleAfterChord() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window active = 0;
  if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32)
    active = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  if (active == 0 || !AnswersPing(active)) return false;
  // Several answers: the first may come while the target has only read the
  // chord; by the last it has handled it and sent what it asked for then.
  for (int i = 0; i < kPingsAfterChord; ++i)
    if (!Ping(active)) return true;  // busy: it had the time
  // A paste asks for the content (a GTK entry asks for UTF8_STRING at
  // once); a request for the formats alone is no paste: pluma asks for them
  // whenever the clipboard changes owner, to update its Paste menu. A
  // request counted here has been answered (see SeenClipboardRequests), and
  // the answer reaches the server before the next key.
  ClipboardRequests& requests = SeenClipboardRequests();
  if (requests.flush) requests.flush();
  const int64_t lookEnd = SteadyMs() + kRequestLookMs;
  while (requests.content == contentAtChord_ && SteadyMs() < lookEnd) wait_(0);
  if (requests.content != contentAtChord_ && requests.flush) requests.flush();
  return true;
}

bool Keyboard::AnswersPing(Window target) {
  const auto known = answersPing_.find(target);
  if (known != answersPing_.end()) return known->second;
  Atom* protocols = nullptr;
  int count = 0;
  bool answers = false;
  const Atom ping = XInternAtom(dpy_, "_NET_WM_PING", False);
  ErrorTrap trap(dpy_);  // the window may be gone already
  if (XGetWMProtocols(dpy_, target, &protocols, &count) != 0) {
    for (int i = 0; i < count; ++i) answers = answers || protocols[i] == ping;
    XFree(protocols);
  }
  if (trap.Failed()) return false;
  answersPing_[target] = answers;
  return answers;
}

// Sends _NET_WM_PING to the target and lets the program's events run until
// it answers; false when no answer came within kPingTimeoutMs.
bool Keyboard::Ping(Window target) {
  const long token = ++pingToken_;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "_NET_WM_PING", False));
  // Not a server time: the window manager, which hears every answer too,
  // matches its own pings by theirs and ignores ours.
  e.xclient.data.l[1] = 0x40000000L + (token & 0x3FFFFFFFL);
  e.xclient.data.l[2] = static_cast<long>(target);
  {
    ErrorTrap trap(dpy_);
    XSendEvent(dpy_, target, False, NoEventMask, &e);
    if (trap.Failed()) return false;  // gone: nobody will answer
  }
  const long expected = e.xclient.data.l[1];
  const int64_t end = SteadyMs() + kPingTimeoutMs;
  while (pongToken_ != expected && SteadyMs() < end) wait_(0);
  return pongToken_ == expected;
}

// A key released while Ctrl or Alt is held is a command to the target
// (paste, open the find bar, …) that it may answer asynchronously.
bool Keyboard::IsChordKey(uint8_t virtualKey) {
  if (virtualKey == vk::kShift || virtualKey == vk::kControl || virtualKey == vk::kMenu)
    return false;
  return ModifierDown();
}

// A virtual key whose keysym has no keycode on this keymap (F13, Kanji, …)
// borrows a spare keycode while it is down.
unsigned Keyboard::BorrowKeycode(uint8_t virtualKey) {
  const KeySymbol sym = KeysymForVirtualKey(virtualKey);
  if (sym == 0) return 0;
  const auto it = borrowed_.find(virtualKey);
  if (it != borrowed_.end()) return it->second;
  const unsigned spare = keymap_.SpareKeycode();
  if (spare == 0) return 0;
  LendKeycode(spare, sym);
  borrowed_[virtualKey] = spare;
  return spare;
}

// Written down before the server hears of it: a kill right after the remap
// still finds it in the journal.
void Keyboard::LendKeycode(unsigned keycode, KeySymbol sym) {
  lent_.keycodes[keycode] = sym;
  journal_.Write(lent_);
  keymap_.Remap(keycode, sym);
}

void Keyboard::ReturnKeycode(unsigned keycode) {
  keymap_.Remap(keycode, NoSymbol);
  if (lentForCharacter_ == keycode) lentForCharacter_ = 0;
  lent_.keycodes.erase(keycode);
  journal_.Write(lent_);
}

void Keyboard::TapKeycode(unsigned keycode) {
  XTestFakeKeyEvent(dpy_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, keycode, False, CurrentTime);
}

// A keycode is given its NoSymbol back only while it still has the keysym we
// lent it (a layout loaded since may have given it a key of its own); a
// lock tapped an odd number of times is tapped once more.
void Keyboard::GiveBackLeftOvers() {
  const LentKeys left = journal_.LeftByEndedProcess();
  if (left.Empty()) return;
  int min = 0, max = 0;
  XDisplayKeycodes(dpy_, &min, &max);
  for (const auto& [keycode, sym] : left.keycodes) {
    if (static_cast<int>(keycode) < min || static_cast<int>(keycode) > max) continue;
    int per = 0;
    KeySym* now = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(keycode), 1, &per);
    const bool stillLent = now != nullptr && per > 0 && now[0] == sym;
    if (now != nullptr) XFree(now);
    if (stillLent) keymap_.Remap(keycode, NoSymbol);
  }
  const unsigned caps = keymap_.KeycodeForVirtualKey(vk::kCapital);
  const unsigned kana = keymap_.KeycodeForVirtualKey(vk::kKana);
  if (left.capsTapped && caps != 0) TapKeycode(caps);
  if (left.kanaTapped && kana != 0) TapKeycode(kana);
  XSync(dpy_, False);
  journal_.Write(lent_);  // nothing lent by us yet: the file goes
}

}  // namespace kivra::x11
