/*
 * Brings up a headless gnome-shell on two private buses inside a temporary folder and runs
 * programs in it, as an ordinary user even when the test is root. Start comes first: it settles
 * the user, makes the folders, then starts the system bus, the session bus, the settings and the
 * shell, each resting on the steps before. Environment and AsUser turn the fields Start filled
 * into the variables and the command prefix that children get. Long-running children are kept in
 * started_, from which Stop and the destructor work; short commands are waited for on the spot.
 */
#include "tests/support/gnome_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/sway_session.h"
#include "tests/support/child_process.h"
#include "tests/support/x11_session.h"

namespace kivra::gnomesession {
namespace {

// The account outlives the session: Start makes it only when getpwnam does not find it, and the
// destructor removes just the folder.
constexpr const char* kUser = "kivra-gnome";
constexpr const char* kObjectPath = "/org/kivra/Kivra/Windows";
constexpr const char* kInterface = "org.kivra.Kivra.Windows1";
// The shell with its helpers takes a while on two busy cores.
constexpr int kShellStartMs = 120000;
constexpr int kBusStartMs = 10000;

using testing::ShellQuoted;

// Runs argv with env; the child's PID. KIVRA_GNOME_LOG names a file for a
// developer's look at the shell's complaints.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return testing::SpawnChild(argv, env, -1, "KIVRA_GNOME_LOG");
}

// Blocks until the child ends, with no time limit, and reaps it. Only a normal exit with status 0
// counts: a PID that is not above 0, a death by signal or another status gives false.
bool Finished(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool IsSocket(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The root is changed on its own first, because the iterator yields only what lies below it. A
// failed chown is printed and the walk goes on.
void ChownTree(const std::string& root, uid_t uid, gid_t gid) {
  std::error_code error;
  if (chown(root.c_str(), uid, gid) != 0) std::fprintf(stderr, "cannot chown %s\n", root.c_str());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
    if (chown(entry.path().c_str(), uid, gid) != 0)
      std::fprintf(stderr, "cannot chown %s\n", entry.path().c_str());
}

}  // namespace

bool GnomeRequired() { return kivra::testing::X11Required() || swaysession::WaylandRequired(); }

int NoGnomeSession(const std::string& reason) {
  const bool required = GnomeRequired();
  std::fprintf(stderr, "%s: %s\n", required ? "FAILED (KIVRA_REQUIRE_WAYLAND/X11=1)" : "skipped",
               reason.c_str());
  return required ? 1 : kivra::testing::kSkipExitCode;
}

// Runs as the test's own user, not through AsUser. The method is appended to the interface name,
// so "ActiveWindow" calls org.kivra.Kivra.Windows1.ActiveWindow; each argument is quoted to reach
// gdbus as one word.
std::string CallExtension(const GnomeSession& session, const std::string& method,
                          const std::vector<std::string>& args) {
  std::string command = "DBUS_SESSION_BUS_ADDRESS=" + ShellQuoted(session.BusAddress()) +
                        " gdbus call --session --dest org.gnome.Shell --object-path " +
                        kObjectPath + " --method " + kInterface + "." + method;
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  // With stderr dropped, a failed call leaves no output, which the wait in Start reads as "not up
  // yet".
  return kivra::testing::Shell(command + " 2>/dev/null");
}

std::string GnomeSession::MissingTools(const std::vector<std::string>& programs) {
  return kivra::testing::X11Session::MissingTools(programs);
}

GnomeSession::~GnomeSession() {
  // A copy, because Stop erases from started_ and would invalidate a loop over it. The reverse
  // order ends the shell before the buses it is connected to.
  const std::vector<pid_t> running(started_.rbegin(), started_.rend());
  for (const pid_t pid : running) Stop(pid);
  if (!dir_.empty()) {
    // The error_code form reports a failure instead of throwing, which in a destructor would end
    // the test program.
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    if (error) std::fprintf(stderr, "could not remove %s: %s\n", dir_.c_str(), error.message().c_str());
  }
}

// Reads the fields as they are at the call, so Start must set each address before it spawns a
// program that needs it. WAYLAND_DISPLAY is left out because the shell creates that socket itself;
// Launch and InSession add it.
std::vector<std::string> GnomeSession::Environment() const {
  const char* user = switchUser_ ? kUser : std::getenv("USER");
  return {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home_,
      "USER=" + std::string(user != nullptr ? user : ""),
      "LANG=C.UTF-8",
      "XDG_RUNTIME_DIR=" + runDir_,
      "XDG_CONFIG_HOME=" + home_ + "/.config",
      "XDG_DATA_HOME=" + home_ + "/.local/share",
      "XDG_CACHE_HOME=" + home_ + "/.cache",
      "XDG_CURRENT_DESKTOP=GNOME",
      "XDG_SESSION_TYPE=wayland",
      "XDG_SESSION_DESKTOP=gnome",
      "GDK_BACKEND=wayland",
      "QT_QPA_PLATFORM=wayland",
      "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
      "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress_,
  };
}

// Without a user switch argv comes back unchanged. The kernel clears a parent-death signal when a
// process changes its user, so setpriv is told to set it after the switch. The "--" keeps options
// in argv from being read as setpriv's own.
std::vector<std::string> GnomeSession::AsUser(const std::vector<std::string>& argv) const {
  std::vector<std::string> out;
  if (switchUser_)
    out = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
           "--clear-groups", "--pdeathsig=TERM", "--"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

// `config` is a whole dbus-daemon option, and `address` must begin with "unix:path=", since the
// rest is taken as the socket's path: "unix:path=/tmp/x/run/bus" is awaited at /tmp/x/run/bus.
// With --nofork the daemon keeps the PID that Stop will signal.
pid_t GnomeSession::StartBus(const std::string& config, const std::string& address) {
  const pid_t pid = Spawn(AsUser({"dbus-daemon", config, "--nofork", "--address=" + address}),
                          Environment());
  // Recorded before the wait, so that a daemon which never opens its socket is still stopped by
  // the destructor.
  if (pid > 0) started_.push_back(pid);
  const std::string path = address.substr(std::strlen("unix:path="));
  return pid > 0 && kivra::testing::WaitUntil([&] { return IsSocket(path); }, kBusStartMs) ? pid : -1;
}

bool GnomeSession::RunInSession(const std::vector<std::string>& argv) const {
  return Finished(Spawn(AsUser(argv), Environment()));
}

// Belongs between the session bus and the shell: gsettings stores through the bus, and the shell
// finds the list of enabled extensions when it starts. A given extensionDir wins over
// installedUuid.
bool GnomeSession::InstallExtension(const Options& options) {
  std::string uuid = options.installedUuid;
  if (!options.extensionDir.empty()) {
    const std::filesystem::path source(options.extensionDir);
    // The last part of the path is the uuid: /build/a@b gives a@b. The path must not end in a
    // slash, for which filename() is empty.
    uuid = source.filename();
    const std::string extensions = home_ + "/.local/share/gnome-shell/extensions";
    std::error_code error;
    std::filesystem::create_directories(extensions, error);
    std::filesystem::copy(source, extensions + "/" + uuid,
                          std::filesystem::copy_options::recursive, error);
    if (error) {
      error_ = "cannot copy the extension from " + options.extensionDir + ": " + error.message();
      return false;
    }
    // When the test is root, the copy and the folders made for it belong to root, while the
    // session's programs keep their own data under .local too.
    ChownTree(home_ + "/.local", uid_, gid_);
  }
  if (uuid.empty()) return true;
  // The value is a GVariant list of strings: uuid a@b gives ['a@b'], and a disabled extension
  // gives the empty list [].
  const std::string enabled = options.enableExtension ? "['" + uuid + "']" : "[]";
  for (const std::vector<std::string>& setting :
       {std::vector<std::string>{"disable-user-extensions", "false"},
        std::vector<std::string>{"enabled-extensions", enabled}}) {
    if (!RunInSession({"gsettings", "set", "org.gnome.shell", setting[0], setting[1]})) {
      error_ = "gsettings set org.gnome.shell " + setting[0] + " failed";
      return false;
    }
  }
  return true;
}

bool GnomeSession::Start(const Options& options) {
  // Only root switches users. For anyone else uid_ and gid_ are the test's own, so the later chown
  // calls change nothing.
  switchUser_ = geteuid() == 0;
  if (switchUser_) {
    if (getpwnam(kUser) == nullptr &&
        !Finished(Spawn({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                         kUser},
                        {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}))) {
      error_ = std::string("cannot make the user ") + kUser;
      return false;
    }
    // Looked up again because the account may have been made just now. The ids are copied out,
    // since getpwnam returns static storage that a later call may overwrite.
    const passwd* pw = getpwnam(kUser);
    if (pw == nullptr) {
      error_ = std::string("no user ") + kUser;
      return false;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
  } else {
    uid_ = getuid();
    gid_ = getgid();
  }
  char dir[] = "/tmp/kivra-gnome-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error_ = "mkdtemp failed";
    return false;
  }
  dir_ = dir;
  home_ = dir_ + "/home";
  runDir_ = dir_ + "/run";
  for (const std::string& d : {home_, runDir_}) {
    if (mkdir(d.c_str(), 0700) != 0 || chown(d.c_str(), uid_, gid_) != 0) {
      error_ = "cannot make " + d;
      return false;
    }
  }
  // mkdtemp makes the folder 0700; 0711 lets others pass through but not list it.
  chmod(dir_.c_str(), 0711);  // the user reaches its folders through ours

  // The session bus of a desktop, which also lets root in: the test talks to
  // the shell as the process that started it.
  const std::string busConfig = dir_ + "/session-bus.conf";
  kivra::testing::WriteFile(busConfig,
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig>\n"
                      "  <include>/usr/share/dbus-1/session.conf</include>\n"
                      "  <policy context=\"default\"><allow user=\"root\"/></policy>\n"
                      "</busconfig>\n");
  // The daemon reads this file as the session's user, so it must be readable whatever umask the
  // test runs with.
  chmod(busConfig.c_str(), 0644);
  // The shell needs a system bus; an empty private one is enough.
  systemBusAddress_ = "unix:path=" + runDir_ + "/system_bus";
  // It runs with the stock session configuration; what makes it the system bus is that
  // DBUS_SYSTEM_BUS_ADDRESS points at it.
  if (StartBus("--session", systemBusAddress_) < 0) {
    error_ = "the private system bus did not start";
    return false;
  }
  const std::string sessionBus = "unix:path=" + runDir_ + "/bus";
  busAddress_ = sessionBus;  // the daemon's children (dconf, portals) get it too
  if (StartBus("--config-file=" + busConfig, sessionBus) < 0) {
    error_ = "the session bus did not start";
    return false;
  }
  // A high version makes the shell take its welcome dialog as already shown, so it does not open
  // over the windows under test. As the first use of gsettings, this also shows early whether
  // settings can be stored at all.
  if (!RunInSession({"gsettings", "set", "org.gnome.shell", "welcome-dialog-last-shown-version",
                     "999"})) {
    error_ = "gsettings does not work in the session";
    return false;
  }
  if (!InstallExtension(options)) return false;

  // Headless mode has no real screen, so the virtual monitor gives windows a place. The fixed
  // socket name is the one SocketPath builds on.
  const pid_t shell = Spawn(AsUser({"gnome-shell", "--headless", "--wayland", "--no-x11",
                                    "--virtual-monitor", "1280x800", "--wayland-display",
                                    kSocketName}),
                            Environment());
  if (shell > 0) started_.push_back(shell);
  // A disabled extension does not answer, so waiting for it would use up the full 120 seconds and
  // fail.
  const bool withExtension =
      (!options.extensionDir.empty() || !options.installedUuid.empty()) && options.enableExtension;
  // The socket must exist first. After that an enabled extension has to answer a real call;
  // without one it is enough that the shell owns its bus name, for which gdbus prints "(true,)".
  const bool up = shell > 0 && kivra::testing::WaitUntil([&] {
    if (!IsSocket(SocketPath())) return false;
    if (withExtension) return !CallExtension(*this, "ActiveWindow").empty();
    return kivra::testing::Shell("DBUS_SESSION_BUS_ADDRESS=" + ShellQuoted(busAddress_) +
                   " gdbus call --session --dest org.freedesktop.DBus --object-path "
                   "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner "
                   "org.gnome.Shell 2>/dev/null") == "(true,)";
  }, kShellStartMs);
  if (!up) {
    error_ = std::string("gnome-shell did not start") +
             (withExtension ? " with Kivra's extension" : "") +
             " (set KIVRA_GNOME_LOG=/path for its messages)";
    return false;
  }
  return true;
}

void GnomeSession::WriteUserFile(const std::string& path, const std::string& bytes) const {
  kivra::testing::WriteFile(path, bytes);
  if (chown(path.c_str(), uid_, gid_) != 0) std::fprintf(stderr, "cannot chown %s\n", path.c_str());
}

void GnomeSession::MakeUserFolder(const std::string& path) const {
  std::filesystem::create_directories(path);
  // Climbs until the path is no longer than home_: for home_/a/b it changes b, then a, and stops.
  // Only lengths are compared, so the path must lie under home_.
  for (std::filesystem::path p = path; p.string().size() > home_.size(); p = p.parent_path())
    if (chown(p.c_str(), uid_, gid_) != 0) std::fprintf(stderr, "cannot chown %s\n", p.c_str());
}

// setpriv replaces itself with the program, so the PID is the program's own even after a user
// switch.
pid_t GnomeSession::Launch(const std::vector<std::string>& argv) {
  std::vector<std::string> env = Environment();
  env.push_back(std::string("WAYLAND_DISPLAY=") + kSocketName);
  const pid_t pid = Spawn(AsUser(argv), env);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

// The user switch stands outermost, then env -i drops the caller's variables, such as its DISPLAY.
// The command is quoted as a single word, so its pipes and redirections are handled by the inner
// sh.
std::string GnomeSession::InSession(const std::string& command) const {
  std::string line;
  for (const std::string& a : AsUser({"env", "-i"})) line += ShellQuoted(a) + " ";
  for (const std::string& e : Environment()) line += ShellQuoted(e) + " ";
  line += ShellQuoted(std::string("WAYLAND_DISPLAY=") + kSocketName) + " ";
  return line + "sh -c " + ShellQuoted(command);
}

void GnomeSession::Stop(pid_t pid) {
  if (pid <= 0) return;
  // Only PIDs still listed are signalled, so a second Stop does nothing; once reaped, a number may
  // belong to an unrelated process.
  const auto it = std::find(started_.begin(), started_.end(), pid);
  if (it == started_.end()) return;
  started_.erase(it);
  // The program's whole process group: the shell's IBus and helpers too.
  if (kill(-pid, SIGTERM) != 0) kill(pid, SIGTERM);
  // Polls without blocking for up to 5 seconds; the waitpid that returns the PID also reaps the
  // child.
  const bool reaped = kivra::testing::WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000);
  if (!reaped) {
    // Group and process are both signalled, since the first call fails when the child leads no
    // group. SIGKILL cannot be ignored, so the blocking waitpid can follow.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Goes by the owner of each /proc entry and the name in its comm file, which ends in a newline;
// the match is by user, not by session.
bool GnomeSession::IBusRunning() const {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    struct stat st{};
    // A process may end between the listing and this stat; it is then passed over.
    if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != uid_) continue;
    if (kivra::testing::ReadFile(entry.path().string() + "/comm") == "ibus-daemon\n") return true;
  }
  return false;
}

void GnomeSession::ExportToThisProcess() const {
  // An absolute path here works without XDG_RUNTIME_DIR, which line matters when that variable is
  // left alone after a user switch.
  setenv("WAYLAND_DISPLAY", SocketPath().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  unsetenv("DISPLAY");
  // After a user switch the folder belongs to the other user, so the test process keeps its own
  // runtime folder.
  if (!switchUser_) setenv("XDG_RUNTIME_DIR", runDir_.c_str(), 1);
}

}  // namespace kivra::gnomesession
