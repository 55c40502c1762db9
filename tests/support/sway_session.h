// A private sway session for tests: headless sway (pixman renderer, no
// input devices, no Xwayland) with its own session bus, HOME and
// XDG_RUNTIME_DIR (0700), and applications started in it. sway refuses to
// run as root, so when the test runs as root the session's programs run as a
// throw-away ordinary user (kivra-sway, made when missing); the test itself
// stays root and talks to the compositor through the socket's path.
// Everything started here is stopped by its PID when the session ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kivra::swaysession {

class SwaySession {
 public:
  SwaySession() = default;
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // Why the session cannot run here ("" when it can): a missing program.
  static std::string MissingTools(const std::vector<std::string>& programs);

  // Starts the bus and sway, and waits for sway's socket; false with
  // Error() set.
  bool Start();
  const std::string& Error() const { return error_; }
  const std::string& Home() const { return home_; }
  // The compositor's socket, as an absolute path.
  std::string SocketPath() const { return runDir_ + "/" + socket_; }

  // A file or folder (with its parents up to Home()) the session's user owns.
  void WriteUserFile(const std::string& path, const std::string& bytes) const;
  void MakeUserFolder(const std::string& path) const;

  // Starts a program in the session as the session's user; its PID, or -1.
  pid_t Launch(const std::vector<std::string>& argv);
  // A shell command line that runs `command` (a shell command) in the
  // session as its user, for popen.
  std::string InSession(const std::string& command) const;
  // Stops one program started here (SIGTERM, then SIGKILL after a while).
  void Stop(pid_t pid);
  // Points this process's Wayland clients (Qt, Kivra's desktop) at the
  // session: WAYLAND_DISPLAY as the socket's path, SWAYSOCK, no DISPLAY.
  void ExportToThisProcess() const;
  // Runs one sway command through swaymsg; true when it succeeded.
  bool SwayCommand(const std::string& command);

 private:
  std::vector<std::string> Environment() const;
  std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
  bool WaitForSocket(int timeoutMs);

  std::string error_;
  std::string dir_, home_, runDir_;
  std::string socket_, swaySocket_;
  std::string busAddress_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool switchUser_ = false;
  std::vector<pid_t> started_;  // in start order; stopped in reverse
};

// Whether Wayland suites must run here (KIVRA_REQUIRE_WAYLAND=1, as the
// project's test script sets): then a missing compositor or application is
// a failure, never a skip.
bool WaylandRequired();
// The exit status of a suite that cannot get its session: the skip code on a
// developer's machine, a failure where Wayland is required. Prints the reason.
int NoWaylandSession(const std::string& reason);

}  // namespace kivra::swaysession
