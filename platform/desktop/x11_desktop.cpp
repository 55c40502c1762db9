#include "platform/desktop/x11_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "jString/codec.h"
#include "platform/desktop/x11_keymap.h"
#include "platform/desktop/x11_window_props.h"

namespace kivra {
namespace {

using x11::ErrorTrap;
using x11::XId;

constexpr size_t kMaxTitleBytes = 254;
constexpr long kSourcePager = 2;  // _NET_ACTIVE_WINDOW from a pager/tool: always honoured
constexpr int kIconicState = 3;
constexpr int kPumpRestMs = 1;

// Latin-1 (the STRING type of WM_NAME) → UTF-8.
std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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

class X11Desktop : public IDesktop {
 public:
  X11Desktop(Display* display, std::function<void()> pump)
      : dpy_(display), pump_(std::move(pump)), keymap_(display) {
    root_ = DefaultRootWindow(dpy_);
    for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME",
                             "UTF8_STRING", "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                             "_NET_WM_PID", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"})
      atoms_[name] = x11::InternAtom(dpy_, name);
    // A layout switch (setxkbmap, a desktop's layout menu) reaches an XKB
    // client as XKB events, not as core MappingNotify.
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(dpy_, &opcode, &xkbEventBase_, &error, &major, &minor))
      XkbSelectEvents(dpy_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                      XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    else
      xkbEventBase_ = -1;
  }

  ~X11Desktop() override {
    // Nothing may stay pressed or borrowed after us.
    for (const auto& [keycode, count] : pressed_)
      if (count > 0) XTestFakeKeyEvent(dpy_, keycode, False, CurrentTime);
    for (const auto& [virtualKey, keycode] : borrowed_) keymap_.Remap(keycode, NoSymbol);
    XSync(dpy_, False);
    XCloseDisplay(dpy_);
  }

  // ---- windows ----

  std::vector<WindowId> WindowsTopDown() override {
    std::vector<WindowId> out;
    if (HasWindowManager()) {
      const auto stack = x11::ReadIdList(dpy_, root_, AtomOf("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
      out.assign(stack.rbegin(), stack.rend());
      return out;
    }
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count) && children != nullptr) {
      // Without a window manager, withdrawn (unmapped) and input-only
      // windows are no one's top-level windows: toolkits keep hidden leader
      // windows with the same title.
      ErrorTrap trap(dpy_);
      for (unsigned int i = count; i > 0; --i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(dpy_, children[i - 1], &attrs) != 0 &&
            attrs.map_state == IsViewable && attrs.c_class == InputOutput)
          out.push_back(children[i - 1]);
      }
      XFree(children);
    }
    return out;
  }

  std::string WindowTitle(WindowId w) override {
    std::string utf8;
    if (auto net = x11::ReadText(dpy_, w, AtomOf("_NET_WM_NAME"))) {
      utf8 = net->bytes;
    } else if (auto name = x11::ReadText(dpy_, w, XA_WM_NAME)) {
      if (name->type == XA_STRING) {
        utf8 = Latin1ToUtf8(name->bytes);
      } else {
        utf8 = name->bytes;  // UTF8_STRING, or compound text read as it is
      }
    }
    std::string title = Utf8ToCp932(utf8);
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    return title;
  }

  std::string WindowClass(WindowId w) override {
    XClassHint hint{};
    ErrorTrap trap(dpy_);
    std::string cls;
    if (XGetClassHint(dpy_, w, &hint) != 0) {
      if (hint.res_class != nullptr) cls = hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    return cls;
  }

  uint32_t WindowProcessId(WindowId w) override {
    const auto pid = x11::ReadIdList(dpy_, w, AtomOf("_NET_WM_PID"), XA_CARDINAL);
    return pid.empty() ? 0 : static_cast<uint32_t>(pid[0]);
  }

  bool IsMinimized(WindowId w) override {
    const auto state = x11::ReadIdList(dpy_, w, AtomOf("WM_STATE"), AtomOf("WM_STATE"));
    if (!state.empty() && state[0] == kIconicState) return true;
    const auto net = x11::ReadIdList(dpy_, w, AtomOf("_NET_WM_STATE"), XA_ATOM);
    return std::find(net.begin(), net.end(), AtomOf("_NET_WM_STATE_HIDDEN")) != net.end();
  }

  void Restore(WindowId w) override {
    // Mapping an iconic window asks the window manager to bring it back.
    ErrorTrap trap(dpy_);
    XMapRaised(dpy_, w);
    XFlush(dpy_);
  }

  bool BringToFront(WindowId w) override {
    ErrorTrap trap(dpy_);
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy_, w, &attrs) == 0 || trap.Failed()) return false;
    if (HasWindowManager()) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
      e.xclient.format = 32;
      e.xclient.data.l[0] = kSourcePager;
      e.xclient.data.l[1] = CurrentTime;
      e.xclient.data.l[2] = 0;
      XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
      XRaiseWindow(dpy_, w);
      XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    }
    return !trap.Failed();
  }

  WindowId ForegroundWindow() override {
    if (HasWindowManager()) {
      const auto active = x11::ReadIdList(dpy_, root_, AtomOf("_NET_ACTIVE_WINDOW"), XA_WINDOW);
      return active.empty() ? 0 : active[0];
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    return TopLevelOf(focus);
  }

  void PumpStep() override {
    DrainEvents();
    if (pump_) pump_();
    // A short rest, so that a poll built on pump steps does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPumpRestMs));
  }

  int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // ---- keyboard ----

  void KeyDown(uint8_t virtualKey) override {
    DrainEvents();
    unsigned kc = keymap_.KeycodeForVirtualKey(virtualKey);
    if (kc == 0) kc = BorrowKeycode(virtualKey);
    if (kc == 0) return;
    XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
    XFlush(dpy_);
    ++pressed_[kc];
    downKeycode_[virtualKey] = kc;
  }

  void KeyUp(uint8_t virtualKey) override {
    const auto it = downKeycode_.find(virtualKey);
    const unsigned kc = it != downKeycode_.end() ? it->second : keymap_.KeycodeForVirtualKey(virtualKey);
    if (kc == 0) return;
    XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
    XFlush(dpy_);
    if (pressed_[kc] > 0) --pressed_[kc];
    if (IsChordKey(virtualKey)) Wait(kChordPauseMs);
    const auto borrowed = borrowed_.find(virtualKey);
    if (borrowed != borrowed_.end() && pressed_[kc] == 0) {
      Wait(kRemapHoldMs);
      keymap_.Remap(borrowed->second, NoSymbol);
      borrowed_.erase(borrowed);
    }
  }

  bool LockOn(uint8_t virtualKey) override {
    const unsigned kc = keymap_.KeycodeForVirtualKey(virtualKey);
    if (virtualKey == vk::kKana && kc == 0) return false;  // the layout has no Kana key
    if (kc != 0 && KeyHeld(kc)) return true;
    if (virtualKey == vk::kCapital) {
      XkbStateRec state{};
      if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success) return (state.locked_mods & LockMask) != 0;
    }
    return false;
  }

  uint16_t KeyScan(uint8_t byte) override {
    DrainEvents();
    return keymap_.ScanByte(byte);
  }

  bool TypeCharacter(std::string_view cp932Char) override {
    const char32_t cp = SingleCodePoint(Cp932ToUtf8(cp932Char));
    if (cp == 0 || cp == 0xFFFD || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    const x11::KeySymbol sym = cp < 0x100 ? cp : (0x01000000 | cp);
    const unsigned spare = keymap_.SpareKeycode();
    if (spare == 0) return false;
    // Let the target take in what it was sent before, then lend the keysym to
    // the spare key for one tap, and take it back only once the target has
    // had time to read the key with it.
    XSync(dpy_, False);
    Wait(kTargetSettleMs);
    keymap_.Remap(spare, sym);
    XTestFakeKeyEvent(dpy_, spare, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, spare, False, CurrentTime);
    XSync(dpy_, False);
    Wait(kRemapHoldMs);
    keymap_.Remap(spare, NoSymbol);
    return true;
  }

 private:
  XId AtomOf(const char* name) { return atoms_.at(name); }

  // A key released while Ctrl or Alt is held is a command to the target
  // (paste, open the find bar, …) that it may answer asynchronously.
  bool IsChordKey(uint8_t virtualKey) {
    if (virtualKey == vk::kShift || virtualKey == vk::kControl || virtualKey == vk::kMenu)
      return false;
    for (uint8_t modifier : {vk::kControl, vk::kMenu}) {
      const auto it = downKeycode_.find(modifier);
      if (it != downKeycode_.end() && pressed_[it->second] > 0) return true;
    }
    return false;
  }

  bool HasWindowManager() {
    const auto check = x11::ReadIdList(dpy_, root_, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.empty()) return false;
    const auto supported = x11::ReadIdList(dpy_, root_, AtomOf("_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), AtomOf("_NET_ACTIVE_WINDOW")) != supported.end();
  }

  WindowId TopLevelOf(Window w) {
    ErrorTrap trap(dpy_);
    while (w != 0 && w != PointerRoot && w != root_) {
      Window rootReturn = 0, parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(dpy_, w, &rootReturn, &parent, &children, &count)) return 0;
      if (children != nullptr) XFree(children);
      if (parent == root_) return w;
      w = parent;
    }
    return 0;
  }

  bool KeyHeld(unsigned keycode) {
    char keys[32] = {};
    XQueryKeymap(dpy_, keys);
    return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
  }

  // A virtual key whose keysym has no keycode on this keymap (F13, Kanji, …)
  // borrows a spare keycode while it is down.
  unsigned BorrowKeycode(uint8_t virtualKey) {
    const x11::KeySymbol sym = x11::KeysymForVirtualKey(virtualKey);
    if (sym == 0) return 0;
    const auto it = borrowed_.find(virtualKey);
    if (it != borrowed_.end()) return it->second;
    const unsigned spare = keymap_.SpareKeycode();
    if (spare == 0) return 0;
    keymap_.Remap(spare, sym);
    borrowed_[virtualKey] = spare;
    return spare;
  }

  // Our connection hears of keymap changes (ours and others'); the table is
  // read again at the next lookup. The round trip first makes sure that a
  // change made before this call has been heard of.
  void DrainEvents() {
    XSync(dpy_, False);
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (e.type == MappingNotify) {
        XRefreshKeyboardMapping(&e.xmapping);
        keymap_.Invalidate();
      } else if (xkbEventBase_ >= 0 && e.type == xkbEventBase_) {
        keymap_.Invalidate();
      }
    }
  }

  void Wait(int ms) {
    const int64_t until = NowMs() + ms;
    do {
      PumpStep();
    } while (NowMs() < until);
  }

  Display* dpy_;
  Window root_ = 0;
  int xkbEventBase_ = -1;
  std::function<void()> pump_;
  x11::Keymap keymap_;
  std::map<std::string, XId> atoms_;
  std::map<unsigned, int> pressed_;            // keycode → times down
  std::map<uint8_t, unsigned> downKeycode_;    // virtual key → keycode it went down on
  std::map<uint8_t, unsigned> borrowed_;       // virtual key → spare keycode lent to it
};

}  // namespace

std::unique_ptr<IDesktop> CreateX11Desktop(std::function<void()> pump, const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11Desktop>(display, std::move(pump));
}

}  // namespace kivra
