#include "vbfunc/activate_app_window.h"

#include <string_view>

#include "jString/jstring.h"
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

// Trailing half-width blanks and control bytes (<= 32) go; a full-width
// blank stays.
std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Equal ignoring the case of ASCII letters; the trail byte of a double-byte
// character is compared as it is.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(x) != FoldAscii(y)) return false;
  }
  return true;
}

bool TitleMatches(std::string_view requested, std::string_view windowTitle) {
  // Prefix rule: byte for byte, case significant, trailing blanks included.
  if (windowTitle.substr(0, requested.size()) == requested) return true;
  // Dash-suffix rule: "- Editor" finds "notes.txt - Editor".
  const std::string_view r = TrimTrailingBlanks(requested);
  const std::string_view t = TrimTrailingBlanks(windowTitle);
  if (r.empty() || r.front() != '-' || t.size() < r.size()) return false;
  return t.substr(t.size() - r.size()) == r;
}

}  // namespace

bool MatchWindowProc(IDesktop& desktop, WindowId window, TApp* app) {
  bool match;
  if (app->title.empty()) {
    // An unknown owner (0) is no process of anyone's choosing.
    const uint32_t pid = desktop.WindowProcessId(window);
    match = pid != 0 && pid == app->processId;
  } else {
    match = TitleMatches(app->title, desktop.WindowTitle(window));
  }
  if (!match) return true;
  app->window = window;
  return false;
}

WindowId FindWindowExact(IDesktop& desktop, const std::string& className,
                         const std::string& title) {
  for (WindowId w : desktop.WindowsTopDown()) {
    if (!className.empty() && !EqualIgnoringCase(desktop.WindowClass(w), className)) continue;
    if (!title.empty() && !EqualIgnoringCase(desktop.WindowTitle(w), title)) continue;
    return w;
  }
  return 0;
}

bool WaitForKeysReleased(IDesktop& desktop, int64_t timeoutMs) {
  const int64_t deadline = desktop.NowMs() + timeoutMs;
  while (desktop.UserHeldKeys().anyHeld) {
    if (desktop.NowMs() >= deadline) return false;
    desktop.PumpStep();
  }
  return true;
}

ActivatedWindow ActivateWindow(IDesktop& desktop, WindowId window) {
  ActivatedWindow result;
  if (window == 0) return result;
  // Waiting here, while this program still has the focus, rather than once
  // the target has it: a held key repeats into the focus window.
  if (!WaitForKeysReleased(desktop, kKeyReleaseTimeoutMs)) {
    result.status = ActivationStatus::kKeysHeld;
    return result;
  }
  if (desktop.IsMinimized(window)) desktop.Restore(window);
  if (!desktop.BringToFront(window)) {
    result.status = ActivationStatus::kRefused;
    return result;
  }

  // The window manager answers in its own time; the program's events keep
  // flowing meanwhile, and a window that never arrives ends the wait.
  const int64_t deadline = desktop.NowMs() + kActivationTimeoutMs;
  while (desktop.ForegroundWindow() != window) {
    if (desktop.NowMs() >= deadline) {
      result.status = ActivationStatus::kTimedOut;
      return result;
    }
    desktop.PumpStep();
  }
  result.status = ActivationStatus::kActivated;
  result.target = KeyTarget{window, desktop.WindowProcessId(window)};
  return result;
}

ActivatedWindow ActivateAppWindow(IDesktop& desktop, const std::string& title,
                                  const std::string& className, uint32_t processId) {
  TApp app;
  app.processId = processId;
  app.title = title;
  if (!title.empty() || !className.empty())
    app.window = FindWindowExact(desktop, className, title);
  if (app.window == 0) {
    for (WindowId w : desktop.WindowsTopDown())
      if (!MatchWindowProc(desktop, w, &app)) break;
  }
  // Only where no title rule finds anything, so every title keeps its match.
  if (app.window == 0 && !title.empty()) app.window = FindWindowByNamedClass(desktop, title);
  return ActivateWindow(desktop, app.window);
}

}  // namespace kivra
