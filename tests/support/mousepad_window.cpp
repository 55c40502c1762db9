/*
 * Starts mousepad on documents in a private X session and finds each window by its exact title.
 * MousepadSession::Start must succeed before Open, which needs the desktop connection and the
 * folder that Start creates; Open writes the file, launches the editor and polls for the window.
 */
#include "tests/support/mousepad_window.h"

#include <filesystem>

#include "platform/desktop/x11_desktop.h"

namespace kivra::testing {

std::string MousepadTitle(const std::string& path) { return path + " - Mousepad"; }

pid_t LaunchMousepad(X11Session& session, const std::string& path) {
  return session.Launch({"mousepad", "--disable-server", path});
}

WindowId FindTitled(IDesktop& desktop, const std::string& title) {
  for (WindowId w : desktop.WindowsTopDown())
    if (desktop.WindowTitle(w) == title) return w;
  return 0;
}

std::string MousepadSession::Start() {
  if (!session_.Start(true)) return "X session failed: " + session_.Error();
  session_.ExportToThisProcess();
  desktop_ = CreateX11Desktop(nullptr, session_.DisplayName().c_str());
  if (desktop_ == nullptr) return "no X11 desktop on " + session_.DisplayName();
  dir_ = session_.Home() + "/docs";
  std::filesystem::create_directories(dir_);
  return "";
}

MousepadWindow MousepadSession::Open(const std::string& name, const std::string& text,
                                     int timeoutMs) {
  const std::string path = dir_ + "/" + name;
  WriteFile(path, text);
  MousepadWindow opened;
  opened.pid = LaunchMousepad(session_, path);
  opened.title = MousepadTitle(path);
  // The condition stores the window as it polls, so after a timeout opened.window is still 0. A
  // failed launch skips the wait.
  if (opened.pid > 0)
    WaitUntil([&] { return (opened.window = FindTitled(*desktop_, opened.title)) != 0; }, timeoutMs);
  return opened;
}

}  // namespace kivra::testing
