// A private KWin session for tests: headless kwin_wayland (virtual output
// 1280x800, no lock screen, no global shortcuts, no Xwayland) on a socket of
// its own, with its own session bus, HOME, XDG_RUNTIME_DIR (0700) and
// XDG_DATA_HOME. The packaged kwin_wayland carries a file capability
// (cap_sys_resource) that a container cannot grant, so a copy without it
// runs. KWin runs as the test's own user, so the test reaches its bus and
// socket directly. Everything started here is stopped by its PID when the
// session ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kivra::kwinsession {

class KWinSession {
 public:
  KWinSession() = default;
  ~KWinSession();
  KWinSession(const KWinSession&) = delete;
  KWinSession& operator=(const KWinSession&) = delete;

  // Why the session cannot run here ("" when it can): a missing program.
  static std::string MissingTools(const std::vector<std::string>& programs);

  // Starts the bus and KWin, and waits until KWin answers on the bus;
  // false with Error() set.
  bool Start();
  const std::string& Error() const { return error_; }
  const std::string& Home() const { return home_; }
  std::string SocketPath() const { return runDir_ + "/" + socket_; }
  const std::string& BusAddress() const { return busAddress_; }

  // Grants `executable` (an absolute path) the Wayland interfaces KWin keeps
  // for programs that ask in their installed desktop entry, the way the
  // installed Kivra asks: an entry under the session's XDG_DATA_HOME.
  void GrantInterfaces(const std::string& entryName, const std::string& executable,
                       const std::string& interfaces) const;

  // Starts a program in the session; its PID, or -1.
  pid_t Launch(const std::vector<std::string>& argv);
  // A shell command line that runs `command` in the session, for popen.
  std::string InSession(const std::string& command) const;
  // Stops one program started here (SIGTERM, then SIGKILL after a while).
  void Stop(pid_t pid);
  // Points this process at the session: its bus, WAYLAND_DISPLAY,
  // XDG_RUNTIME_DIR, XDG_CURRENT_DESKTOP=KDE, no DISPLAY.
  void ExportToThisProcess() const;

 private:
  std::vector<std::string> Environment() const;
  bool KWinAnswers();

  std::string error_;
  std::string dir_, home_, runDir_, kwin_;
  std::string socket_ = "kivra-kwin";
  std::string busAddress_;
  std::vector<pid_t> started_;  // in start order; stopped in reverse
};

// Whether compositor suites must run here (KIVRA_REQUIRE_WAYLAND=1 or
// KIVRA_REQUIRE_X11=1, as the project's test script sets): then a missing
// KWin or editor is a failure, never a skip.
bool KWinRequired();
// The exit status of a suite that cannot get its session: the skip code on a
// developer's machine, a failure where KWin is required. Prints the reason.
int NoKWinSession(const std::string& reason);

}  // namespace kivra::kwinsession
