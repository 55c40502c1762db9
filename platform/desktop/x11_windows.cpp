/*
 * Lists, describes and steers top-level windows in one of two ways: through EWMH properties and
 * client messages on the root window, or with plain Xlib requests when no suitable window manager
 * runs. HasWindowManager asks the server each time, so a window manager that starts or quits is
 * noticed at the next call. Windows belong to other programs and can vanish between two requests;
 * error traps and status checks turn that into an empty, zero or false answer.
 */
#include "platform/desktop/x11_windows.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "jString/codec.h"
#include "platform/desktop/x11_error_trap.h"
#include "platform/desktop/x11_handles.h"
#include "platform/desktop/x11_window_props.h"

namespace kivra::x11 {
namespace {

constexpr size_t kMaxTitleBytes = 254;
constexpr long kSourcePager = 2;  // _NET_ACTIVE_WINDOW from a pager/tool: always honoured
constexpr long kSourceApplication = 1;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;
// The first item of WM_STATE while a window is iconified, as ICCCM defines it.
constexpr unsigned long kIconicState = 3;

// Latin-1 (the STRING type of WM_NAME) → UTF-8.
std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Code points 0x80 to 0xFF take two bytes: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
      // 0x29).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Contains(const std::vector<unsigned long>& list, unsigned long item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// atoms_ is a reference, so the Atoms object must outlive this one.
Windows::Windows(Display* display, const Atoms& atoms)
    : dpy_(display), atoms_(atoms), root_(DefaultRootWindow(display)) {}

std::vector<Window> Windows::TopDown() {
  std::vector<Window> out;
  if (HasWindowManager()) {
    const auto stack = ReadIdList(dpy_, root_, atoms_.netClientListStacking, XA_WINDOW);
    // The stacking list runs from bottom to top, hence the reversal.
    out.assign(stack.rbegin(), stack.rend());
    return out;
  }
  Window rootReturn = 0, parent = 0;
  Window* rawChildren = nullptr;
  unsigned int count = 0;
  const Status ok = XQueryTree(dpy_, root_, &rootReturn, &parent, &rawChildren, &count);
  const XBlock<Window> children(rawChildren);
  if (ok == 0 || children == nullptr) return out;
  // Without a window manager, withdrawn (unmapped) and input-only windows
  // are no one's top-level windows: toolkits keep hidden leader windows with
  // the same title.
  ErrorTrap trap(dpy_);
  // XQueryTree also lists children bottom to top, so counting down puts the topmost first. A child
  // destroyed since the query fails the attribute request and is skipped.
  for (unsigned int i = count; i > 0; --i) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy_, children.get()[i - 1], &attrs) != 0 &&
        attrs.map_state == IsViewable && attrs.c_class == InputOutput)
      out.push_back(children.get()[i - 1]);
  }
  return out;
}

std::string Windows::Title(Window w) {
  std::string utf8;
  // _NET_WM_NAME wins whenever it exists, even if empty; WM_NAME is read only without it.
  if (auto net = ReadText(dpy_, w, atoms_.netWmName)) {
    utf8 = net->bytes;
  } else if (auto name = ReadText(dpy_, w, XA_WM_NAME)) {
    // UTF8_STRING, or compound text read as it is
    utf8 = name->type == XA_STRING ? Latin1ToUtf8(name->bytes) : name->bytes;
  }
  std::string title = Utf8ToCp932(utf8);
  if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
  return title;
}

std::string Windows::Class(Window w) {
  ClassHint hint;
  ErrorTrap trap(dpy_);
  if (XGetClassHint(dpy_, w, &hint.hint) == 0 || hint.hint.res_class == nullptr) return {};
  return hint.hint.res_class;
}

uint32_t Windows::ProcessId(Window w) {
  const auto pid = ReadIdList(dpy_, w, atoms_.netWmPid, XA_CARDINAL);
  // Clients set _NET_WM_PID themselves; a window without it gives 0.
  return pid.empty() ? 0 : static_cast<uint32_t>(pid[0]);
}

bool Windows::IsMinimized(Window w) {
  const auto state = ReadIdList(dpy_, w, atoms_.wmState, atoms_.wmState);
  // Either sign is enough: the iconic WM_STATE or the hidden entry in _NET_WM_STATE.
  if (!state.empty() && state[0] == kIconicState) return true;
  return Contains(ReadIdList(dpy_, w, atoms_.netWmState, XA_ATOM), atoms_.netWmStateHidden);
}

void Windows::Restore(Window w) {
  // Mapping an iconic window asks the window manager to bring it back.
  ErrorTrap trap(dpy_);
  XMapRaised(dpy_, w);
  XFlush(dpy_);
}

bool Windows::BringToFront(Window w) {
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs;
  // The window is checked first because the message below goes to the root window, where a
  // vanished target would raise no error.
  if (XGetWindowAttributes(dpy_, w, &attrs) == 0 || trap.Failed()) return false;
  if (HasWindowManager()) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atoms_.netActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = kSourcePager;
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = 0;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XRaiseWindow(dpy_, w);
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
  }
  // True means that the request raised no X error, not that the window is in front yet: a window
  // manager acts on the message in its own time. Foreground tells the outcome.
  return !trap.Failed();
}

Window Windows::Foreground() {
  if (HasWindowManager()) {
    const auto active = ReadIdList(dpy_, root_, atoms_.netActiveWindow, XA_WINDOW);
    return active.empty() ? 0 : active[0];
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // The focus often sits on a child, such as a text field, while callers deal in top-level
  // windows.
  return TopLevelOf(focus);
}

bool Windows::SetAbove(Window w, bool above) {
  // The state is asked of the window manager, so the window is never
  // re-created; without one there is no band to be in.
  if (!HasWindowManager()) return false;
  ErrorTrap trap(dpy_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atoms_.netWmState;
  e.xclient.format = 32;
  e.xclient.data.l[0] = above ? kNetWmStateAdd : kNetWmStateRemove;
  e.xclient.data.l[1] = static_cast<long>(atoms_.netWmStateAbove);
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = kSourceApplication;
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  return !trap.Failed();
}

bool Windows::HasWindowManager() {
  const auto check = ReadIdList(dpy_, root_, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (check.empty()) return false;
  // Activation and the foreground query both rest on _NET_ACTIVE_WINDOW, so a window manager that
  // does not list it as supported is treated as none.
  return Contains(ReadIdList(dpy_, root_, atoms_.netSupported, XA_ATOM), atoms_.netActiveWindow);
}

Window Windows::TopLevelOf(Window w) {
  ErrorTrap trap(dpy_);
  // Climbs parent by parent until the next one is the root: a field inside a frame under the root
  // gives the frame. No focus, PointerRoot and the root itself are not top-level windows and give
  // 0.
  while (w != 0 && w != PointerRoot && w != root_) {
    Window rootReturn = 0, parent = 0;
    Window* rawChildren = nullptr;
    unsigned int count = 0;
    const Status ok = XQueryTree(dpy_, w, &rootReturn, &parent, &rawChildren, &count);
    const XBlock<Window> children(rawChildren);
    if (ok == 0) return 0;
    if (parent == root_) return w;
    w = parent;
  }
  return 0;
}

}  // namespace kivra::x11
