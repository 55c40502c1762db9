// A private GNOME Shell session for tests: headless gnome-shell on Wayland
// (no X11) with a private, empty system bus and its own session bus, HOME
// and XDG_RUNTIME_DIR (0700). Kivra's shell extension is copied into the
// user's extension folder and enabled through gsettings before the shell
// starts, as a user who installed it and logged in again would have it; the
// shell starts IBus itself, as on a user's desktop. When the test runs as
// root, the session's programs run as a throw-away ordinary user
// (kivra-gnome, made when missing); the session bus admits root too, so the
// test itself talks to the shell and its extension directly. Everything
// started here is stopped by its PID when the session ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kivra::gnomesession {

struct Options {
  // The built extension's folder (named by its uuid), copied into the
  // user's extensions and enabled; "" for a session without it.
  std::string extensionDir;
  // When false the extension is copied but left disabled.
  bool enableExtension = true;
  // An extension already installed for every user (the package's, under
  // /usr/share/gnome-shell/extensions), enabled by its uuid; used when
  // extensionDir is "".
  std::string installedUuid;
};

class GnomeSession {
 public:
  GnomeSession() = default;
  ~GnomeSession();
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  // Why the session cannot run here ("" when it can): a missing program.
  static std::string MissingTools(const std::vector<std::string>& programs);

  // Starts the buses and the shell and waits until the shell (and the
  // extension, when enabled) answers; false with Error() set.
  bool Start(const Options& options);
  const std::string& Error() const { return error_; }
  const std::string& Home() const { return home_; }
  const std::string& BusAddress() const { return busAddress_; }
  std::string SocketPath() const { return runDir_ + "/" + kSocketName; }

  // A file or folder (with its parents up to Home()) the session's user owns.
  void WriteUserFile(const std::string& path, const std::string& bytes) const;
  void MakeUserFolder(const std::string& path) const;

  // Starts a program in the session as the session's user; its PID, or -1.
  pid_t Launch(const std::vector<std::string>& argv);
  // A shell command line that runs `command` in the session as its user.
  std::string InSession(const std::string& command) const;
  // Stops one program started here (SIGTERM, then SIGKILL after a while).
  void Stop(pid_t pid);
  // Whether the ibus-daemon the shell starts runs now.
  bool IBusRunning() const;
  // Points this process's Wayland and D-Bus clients at the session:
  // WAYLAND_DISPLAY as the socket's path, the session bus, GNOME as the
  // desktop, no DISPLAY.
  void ExportToThisProcess() const;

  static constexpr const char* kSocketName = "kivra-gnome-0";

 private:
  std::vector<std::string> Environment() const;
  std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
  pid_t StartBus(const std::string& config, const std::string& address);
  bool RunInSession(const std::vector<std::string>& argv) const;
  bool InstallExtension(const Options& options);

  std::string error_;
  std::string dir_, home_, runDir_;
  std::string busAddress_, systemBusAddress_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool switchUser_ = false;
  std::vector<pid_t> started_;  // in start order; stopped in reverse
};

// Whether GNOME suites must run here (KIVRA_REQUIRE_WAYLAND=1 or
// KIVRA_REQUIRE_X11=1, as the project's test script sets): then a missing
// shell or application is a failure, never a skip.
bool GnomeRequired();
// The exit status of a suite that cannot get its session: the skip code on a
// developer's machine, a failure where it is required. Prints the reason.
int NoGnomeSession(const std::string& reason);

// A method of Kivra's extension called with gdbus on the session's bus;
// its printed answer, or "" when the call failed.
std::string CallExtension(const GnomeSession& session, const std::string& method,
                          const std::vector<std::string>& args = {});

}  // namespace kivra::gnomesession
