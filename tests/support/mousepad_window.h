// Mousepad, the editor the X11 suites drive, on a private X session: its
// start on a document and its window found through the X11 desktop.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/desktop/desktop.h"
#include "tests/support/x11_session.h"

namespace kivra::testing {

// The title mousepad gives the window of `path`.
std::string MousepadTitle(const std::string& path);

// Starts a mousepad of its own on `path` (no shared instance, so that each
// document has a process that can be stopped alone); its PID, or -1.
pid_t LaunchMousepad(X11Session& session, const std::string& path);

// The highest top-level window titled exactly `title`, 0 when none. Titles
// are compared as CP932, so `title` should be ASCII.
WindowId FindTitled(IDesktop& desktop, const std::string& title);

struct MousepadWindow {
  pid_t pid = -1;
  std::string title;
  WindowId window = 0;  // 0: it did not appear in time
};

// A session with openbox whose display this process uses, the X11 desktop
// on it and a folder for the documents: what a suite of mousepad windows
// sets up once.
class MousepadSession {
 public:
  // "" when everything is up, else why not.
  std::string Start();

  X11Session& Session() { return session_; }
  IDesktop& Desktop() { return *desktop_; }
  const std::string& Dir() const { return dir_; }

  // Writes `text` to Dir()/`name`, opens it in a mousepad of its own and
  // waits up to `timeoutMs` for the window.
  MousepadWindow Open(const std::string& name, const std::string& text, int timeoutMs = 20000);

 private:
  // Declared first, so that the desktop's connection closes before the
  // server it talks to ends.
  X11Session session_;
  std::unique_ptr<IDesktop> desktop_;
  std::string dir_;
};

}  // namespace kivra::testing
