/*
 * Builds a throw-away Wayland session out of child processes: a private bus first, then sway, then
 * whatever programs a test launches. Start() has to come first, because it settles the user ids,
 * folders and bus address that AsUser() and Environment() turn into each later command.
 * WaitForSocket() then finds the names of sway's two sockets, and Environment() passes them on
 * from there. The PIDs of the bus, sway and launched programs collect in started_, which Stop()
 * and the destructor work from; short helper commands are waited for on the spot instead.
 */
#include "tests/support/sway_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/x11_session.h"

extern char** environ;

namespace kivra::swaysession {
namespace {

// The account outlives the session: Start() makes it only when getpwnam finds none, and the
// destructor removes just processes and folders.
constexpr const char* kUser = "kivra-sway";

using testing::ShellQuoted;

// Runs argv with env, stdout to `outFd` (-1: the log); the child's PID.
// KIVRA_SWAY_LOG names a file for a developer's look at sway's complaints.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd) {
  return testing::SpawnChild(argv, env, outFd, "KIVRA_SWAY_LOG");
}

// True only for a normal exit with status 0; a failed spawn, a death by signal and any other
// status read as false.
bool RunQuietly(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, -1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool WaylandRequired() {
  const char* v = std::getenv("KIVRA_REQUIRE_WAYLAND");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

int NoWaylandSession(const std::string& reason) {
  const bool required = WaylandRequired();
  std::fprintf(stderr, "%s: %s\n", required ? "FAILED (KIVRA_REQUIRE_WAYLAND=1)" : "skipped",
               reason.c_str());
  return required ? 1 : kivra::testing::kSkipExitCode;
}

std::string SwaySession::MissingTools(const std::vector<std::string>& programs) {
  return kivra::testing::X11Session::MissingTools(programs);
}

SwaySession::~SwaySession() {
  // Stop() erases from started_, so the loop walks a reversed copy: the launched programs go
  // first, then sway, then the bus.
  const std::vector<pid_t> running(started_.rbegin(), started_.rend());
  for (const pid_t pid : running) Stop(pid);
  // dir_ is set only once mkdtemp has succeeded, so a session that never got that far has nothing
  // to remove.
  if (!dir_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    if (error) std::fprintf(stderr, "could not remove %s: %s\n", dir_.c_str(), error.message().c_str());
  }
}

std::vector<std::string> SwaySession::Environment() const {
  // Written out in full instead of copied from this process: of the caller's own variables only
  // USER comes through, and only when the user is not switched.
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home_,
      "USER=" + std::string(switchUser_ ? kUser : (std::getenv("USER") ? std::getenv("USER") : "")),
      "LANG=C.UTF-8",
      "XDG_RUNTIME_DIR=" + runDir_,
      "XDG_CONFIG_HOME=" + home_ + "/.config",
      "XDG_DATA_HOME=" + home_ + "/.local/share",
      "XDG_CACHE_HOME=" + home_ + "/.cache",
      "XDG_CURRENT_DESKTOP=sway",
      "XDG_SESSION_TYPE=wayland",
      "GDK_BACKEND=wayland",
      "QT_QPA_PLATFORM=wayland",
      // sway's own settings: no GPU, no input devices on this machine.
      "WLR_BACKENDS=headless",
      "WLR_LIBINPUT_NO_DEVICES=1",
      "WLR_RENDERER=pixman",
  };
  // These fill up as Start() proceeds: the bus is spawned with none of the three, sway with the
  // bus address alone, and programs launched after a successful Start() with all of them.
  if (!socket_.empty()) env.push_back("WAYLAND_DISPLAY=" + socket_);
  if (!swaySocket_.empty()) env.push_back("SWAYSOCK=" + swaySocket_);
  if (!busAddress_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
  return env;
}

std::vector<std::string> SwaySession::AsUser(const std::vector<std::string>& argv) const {
  std::vector<std::string> out;
  // As root, {"sway", "-c", file} becomes setpriv with its options, then -- and the same three
  // words; otherwise argv comes back unchanged. Linux clears a parent-death signal when a process
  // changes its ids, so setpriv is the one asked to set it.
  if (switchUser_)
    out = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
           "--clear-groups", "--pdeathsig=TERM", "--"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

bool SwaySession::Start() {
  switchUser_ = geteuid() == 0;
  if (switchUser_) {
    if (getpwnam(kUser) == nullptr &&
        !RunQuietly({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser})) {
      error_ = std::string("cannot make the user ") + kUser;
      return false;
    }
    // Looked up afresh, since useradd may just have added the entry. The result points into
    // storage that getpwnam reuses, so the ids are copied out at once.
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
  // mkdtemp replaces the X's in place, so the template has to be a writable array.
  char dir[] = "/tmp/kivra-sway-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error_ = "mkdtemp failed";
    return false;
  }
  dir_ = dir;
  home_ = dir_ + "/home";
  runDir_ = dir_ + "/run";
  // When root makes these folders, mode 0700 would shut the session's user out without the chown.
  for (const std::string& d : {home_, runDir_}) {
    if (mkdir(d.c_str(), 0700) != 0 || chown(d.c_str(), uid_, gid_) != 0) {
      error_ = "cannot make " + d;
      return false;
    }
  }
  // The user reaches its folders through ours.
  chmod(dir_.c_str(), 0711);
  const std::string config = dir_ + "/sway.config";
  // With this single output the layout is 1280 by 800, the extent that UserHand::Click() has to be
  // given.
  kivra::testing::WriteFile(config,
                      "output HEADLESS-1 resolution 1280x800\n"
                      "xwayland disable\n"
                      "default_border none\n"
                      "focus_on_window_activation focus\n");
  // sway reads this under the session user's ids, so a strict umask must not leave it readable by
  // root alone.
  chmod(config.c_str(), 0644);

  int out[2];
  if (pipe(out) == 0) {
    const pid_t bus = Spawn(AsUser({"dbus-daemon", "--session", "--nofork", "--print-address=1"}),
                            Environment(), out[1]);
    // While our copy of the write end is open, read() cannot report end of file, and a bus that
    // died early would cost the full ten seconds.
    close(out[1]);
    if (bus > 0) started_.push_back(bus);
    std::string line;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Non-blocking, so that a silent bus cannot hold read() past the deadline.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < giveUp) {
      char c;
      const ssize_t got = read(out[0], &c, 1);
      if (got == 1 && c == '\n') break;
      if (got == 1) line += c;
      else if (got == 0) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(out[0]);
    busAddress_ = line;
  }
  // A failed pipe, a failed spawn and a bus that printed nothing all end up here, as each leaves
  // the address empty.
  if (busAddress_.empty()) {
    error_ = "the session bus did not start";
    return false;
  }

  const pid_t sway = Spawn(AsUser({"sway", "-c", config}), Environment(), -1);
  // Recorded before the wait, so that the destructor also stops a sway that runs but never becomes
  // ready.
  if (sway > 0) started_.push_back(sway);
  if (sway <= 0 || !WaitForSocket(20000)) {
    error_ = "sway did not start (set KIVRA_SWAY_LOG=/path for its messages)";
    return false;
  }
  return true;
}

bool SwaySession::WaitForSocket(int timeoutMs) {
  // sway names its sockets itself: the Wayland one (wayland-N, beside its
  // .lock) and the IPC one (sway-ipc.UID.PID.sock).
  return kivra::testing::WaitUntil([&] {
    // With the error code a folder that cannot be opened gives an empty scan instead of an
    // exception, and the next poll tries again.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runDir_, error)) {
      const std::string name = entry.path().filename();
      // wayland-1 is taken and wayland-1.lock passed over. Only the file name is kept, because
      // clients look it up under XDG_RUNTIME_DIR; the IPC socket below is kept as a full path for
      // SWAYSOCK.
      if (name.rfind("wayland-", 0) == 0 && !name.ends_with(".lock") && entry.is_socket())
        socket_ = name;
      if (name.rfind("sway-ipc.", 0) == 0 && entry.is_socket()) swaySocket_ = entry.path();
    }
    // A socket file can exist before sway answers on it, so a command that does nothing has to
    // succeed too. It comes last because swaymsg needs the SWAYSOCK found above.
    return !socket_.empty() && !swaySocket_.empty() && SwayCommand("nop");
  }, timeoutMs);
}

void SwaySession::WriteUserFile(const std::string& path, const std::string& bytes) const {
  kivra::testing::WriteFile(path, bytes);
  if (chown(path.c_str(), uid_, gid_) != 0) std::fprintf(stderr, "cannot chown %s\n", path.c_str());
}

void SwaySession::MakeUserFolder(const std::string& path) const {
  std::filesystem::create_directories(path);
  // Climbs from the new folder and stops at Home(): for Home()/.config/app it changes app, then
  // .config. Only lengths are compared, so path must lie below Home().
  for (std::filesystem::path p = path; p.string().size() > home_.size(); p = p.parent_path())
    if (chown(p.c_str(), uid_, gid_) != 0) std::fprintf(stderr, "cannot chown %s\n", p.c_str());
}

pid_t SwaySession::Launch(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(AsUser(argv), Environment(), -1);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

std::string SwaySession::InSession(const std::string& command) const {
  std::string line;
  // env -i drops what popen's shell inherited, so the command sees just the variables listed after
  // it. The command is quoted as one word, which leaves its own pipes and quotes to the inner sh.
  for (const std::string& a : AsUser({"env", "-i"})) line += ShellQuoted(a) + " ";
  for (const std::string& e : Environment()) line += ShellQuoted(e) + " ";
  return line + "sh -c " + ShellQuoted(command);
}

bool SwaySession::SwayCommand(const std::string& command) {
  const pid_t pid = Spawn(AsUser({"swaymsg", command}), Environment(), -1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SwaySession::Stop(pid_t pid) {
  if (pid <= 0) return;
  const auto it = std::find(started_.begin(), started_.end(), pid);
  // A PID that was already stopped is ignored, since the system may have given its number to
  // another process.
  if (it == started_.end()) return;
  started_.erase(it);
  // setpriv execs the program itself: the PID is the program's.
  if (kill(pid, SIGTERM) != 0) return;
  // waitpid also reaps the child; a program that had already exited by itself is collected here on
  // the first poll.
  const bool reaped = kivra::testing::WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 3000);
  if (!reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

void SwaySession::ExportToThisProcess() const {
  // libwayland takes an absolute path as it is, without consulting XDG_RUNTIME_DIR.
  setenv("WAYLAND_DISPLAY", SocketPath().c_str(), 1);
  setenv("SWAYSOCK", swaySocket_.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "sway", 1);
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  // Without DISPLAY a toolkit cannot quietly fall back to an X server.
  unsetenv("DISPLAY");
  // After a user switch the folder belongs to the other user, so this process keeps its own value;
  // the absolute socket path works without it.
  if (!switchUser_) setenv("XDG_RUNTIME_DIR", runDir_.c_str(), 1);
}

}  // namespace kivra::swaysession
