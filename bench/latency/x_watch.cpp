/*
 * Records active-window changes, title changes and ping answers from an X server, each stamped
 * with NowMs(), for other threads to query. After Start launches the thread, only Run touches the
 * display connection until the destructor has joined it. Requests reach Run as 8-byte values
 * through a pipe, and results come back through vectors guarded by mutex_. Start has to succeed
 * before FollowTitle can have an effect.
 */
#include "bench/latency/x_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace kivra::bench {
namespace {

// The length 4096 counts 32-bit units, so at most 16384 bytes are read and a longer value is cut.
// A missing property, a failed request or a format other than 8 gives an empty string.
std::string Utf8Property(Display* d, Window w, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8)
    value.assign(reinterpret_cast<char*>(data), count);
  if (data != nullptr) XFree(data);
  return value;
}

// Xlib hands back 32-bit property items as unsigned long, which is 8 bytes on 64-bit Linux, hence
// the cast. Returns 0 unless exactly one item was read.
uint64_t WindowProperty(Display* d, Window w, Atom property) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  uint64_t value = 0;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return value;
}

// Xlib's default handler ends the process on a protocol error; with this one the failed property
// read just yields an empty title.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool XWatch::Start(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr || pipe(wake_) != 0) return false;
  dpy_ = d;
  // Ping answers go to the root for its substructure (GTK) or structure (Qt).
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
  XFlush(d);
  thread_ = std::thread([this] { Run(); });
  return true;
}

XWatch::~XWatch() {
  if (thread_.joinable()) {
    // All ones is reserved as the stop request, so it cannot be followed as a window. The join
    // must come before XCloseDisplay because Run uses the connection until it returns.
    const uint64_t stop = ~0ull;
    (void)!write(wake_[1], &stop, sizeof stop);
    thread_.join();
  }
  if (dpy_ != nullptr) XCloseDisplay(static_cast<Display*>(dpy_));
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void XWatch::FollowTitle(uint64_t window) { (void)!write(wake_[1], &window, sizeof window); }

void XWatch::Run() {
  Display* d = static_cast<Display*>(dpy_);
  XSetErrorHandler(IgnoreErrors);  // a followed window may go away
  const Atom activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  Window followed = 0;
  const auto title = [&](Window w) {
    std::string t = Utf8Property(d, w, netName, utf8);
    return t.empty() ? Utf8Property(d, w, XA_WM_NAME, AnyPropertyType) : t;
  };
  for (;;) {
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Xlib may already have read events into its own queue, where poll on the socket cannot see
    // them, so waiting is right only when XPending reports none.
    if (XPending(d) == 0) poll(fds, 2, -1);
    const double ms = NowMs();
    if (fds[1].revents & POLLIN) {
      uint64_t w = 0;
      if (read(wake_[0], &w, sizeof w) != sizeof w || w == ~0ull) return;
      followed = static_cast<Window>(w);
      // Selecting before reading closes a gap: a change in between is already in the title read,
      // and a later one arrives as an event. This first title becomes the baseline and is not
      // added to titles_.
      XSelectInput(d, followed, PropertyChangeMask);
      const std::string now = title(followed);
      std::lock_guard lock(mutex_);
      lastTitle_ = now;
    }
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.message_type == protocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == ping) {
        std::lock_guard lock(mutex_);
        pongs_.push_back({e.xclient.data.l[1], ms});
        continue;
      }
      if (e.type != PropertyNotify) continue;
      const XPropertyEvent& p = e.xproperty;
      if (p.window == DefaultRootWindow(d) && p.atom == activeAtom) {
        const uint64_t w = WindowProperty(d, p.window, activeAtom);
        std::lock_guard lock(mutex_);
        active_.push_back({ms, w});
      } else if (followed != 0 && p.window == followed && (p.atom == netName || p.atom == XA_WM_NAME)) {
        const std::string now = title(followed);
        std::lock_guard lock(mutex_);
        // A program that sets both name properties causes two events for one change; the second
        // finds the same text and adds nothing.
        if (now != lastTitle_) titles_.push_back({ms, now});
        lastTitle_ = now;
      }
    }
  }
}

std::vector<XWatch::Active> XWatch::ActiveSince(double ms) {
  std::lock_guard lock(mutex_);
  std::vector<Active> out;
  for (const Active& a : active_)
    if (a.ms >= ms) out.push_back(a);
  return out;
}

std::vector<XWatch::Title> XWatch::TitlesSince(double ms) {
  std::lock_guard lock(mutex_);
  std::vector<Title> out;
  for (const Title& t : titles_)
    if (t.ms >= ms) out.push_back(t);
  return out;
}

// Scans in order of arrival, so a repeated token gives its first answer.
double XWatch::PongAt(long token) {
  std::lock_guard lock(mutex_);
  for (const auto& [t, ms] : pongs_)
    if (t == token) return ms;
  return 0;
}

std::string XWatch::LastTitle() {
  std::lock_guard lock(mutex_);
  return lastTitle_;
}

}  // namespace kivra::bench
