/*
 * Runs kwin_wayland on a virtual screen with its own session bus, home and runtime folder, as the
 * user who runs the test. Start works in a fixed order: the folders, a copy of KWin, the bus,
 * whose address it reads through a pipe, and then the compositor, which it polls over that bus.
 * Environment hands the resulting paths and address to the children. Those that stay running are
 * listed in started_, from which Stop and the destructor end them before the folder is removed.
 */
#include "tests/support/kwin_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/x11_session.h"

namespace kivra::kwinsession {
namespace {

constexpr const char* kPackagedKWin = "/usr/bin/kwin_wayland";

using testing::ShellQuoted;

// Runs argv with env, stdout to `outFd` (-1: the log); the child's PID.
// KIVRA_KWIN_LOG names a file for a developer's look at KWin's complaints.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd) {
  return testing::SpawnChild(argv, env, outFd, "KIVRA_KWIN_LOG");
}

}  // namespace

// Either variable is enough, but only with the exact value "1"; "true" or "yes" counts as not
// required.
bool KWinRequired() {
  for (const char* name : {"KIVRA_REQUIRE_WAYLAND", "KIVRA_REQUIRE_X11"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && std::string(v) == "1") return true;
  }
  return false;
}

int NoKWinSession(const std::string& reason) {
  const bool required = KWinRequired();
  std::fprintf(stderr, "%s: %s\n", required ? "FAILED (compositor suites required)" : "skipped",
               reason.c_str());
  return required ? 1 : kivra::testing::kSkipExitCode;
}

std::string KWinSession::MissingTools(const std::vector<std::string>& programs) {
  return kivra::testing::X11Session::MissingTools(programs);
}

KWinSession::~KWinSession() {
  // A copy, because Stop erases from started_ while this loop runs; reversed, so that KWin ends
  // before its bus.
  const std::vector<pid_t> running(started_.rbegin(), started_.rend());
  for (const pid_t pid : running) Stop(pid);
  if (!dir_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    if (error) std::fprintf(stderr, "could not remove %s: %s\n", dir_.c_str(), error.message().c_str());
  }
}

std::vector<std::string> KWinSession::Environment() const {
  const char* user = std::getenv("USER");
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home_,
      "USER=" + std::string(user != nullptr ? user : ""),
      "LANG=C.UTF-8",
      "XDG_RUNTIME_DIR=" + runDir_,
      "XDG_CONFIG_HOME=" + home_ + "/.config",
      "XDG_DATA_HOME=" + home_ + "/.local/share",
      "XDG_CACHE_HOME=" + home_ + "/.cache",
      "XDG_CURRENT_DESKTOP=KDE",
      "XDG_SESSION_TYPE=wayland",
      "KDE_FULL_SESSION=true",
      "GDK_BACKEND=wayland",
      "QT_QPA_PLATFORM=wayland",
      "WAYLAND_DISPLAY=" + socket_,
  };
  // The bus daemon is itself spawned with this environment before its address is known; the
  // variable is then left out, not set to an empty address.
  if (!busAddress_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
  return env;
}

bool KWinSession::Start() {
  char dir[] = "/tmp/kivra-kwin-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error_ = "mkdtemp failed";
    return false;
  }
  dir_ = dir;
  home_ = dir_ + "/home";
  runDir_ = dir_ + "/run";
  for (const std::string& d : {home_, runDir_}) {
    if (mkdir(d.c_str(), 0700) != 0) {
      error_ = "cannot make " + d;
      return false;
    }
  }
  // GrantInterfaces writes its desktop entries into this folder.
  std::filesystem::create_directories(home_ + "/.local/share/applications");
  // The copy has no file capability (copy_file carries no extended
  // attributes); KWin only loses its raised limit of open files.
  kwin_ = dir_ + "/kwin_wayland";
  std::error_code error;
  std::filesystem::copy_file(kPackagedKWin, kwin_, error);
  if (error) {
    error_ = std::string("cannot copy ") + kPackagedKWin + ": " + error.message();
    return false;
  }

  int out[2];
  // --print-address=1 makes the daemon write its address and a newline to stdout, which is the
  // pipe's write end.
  if (pipe(out) == 0) {
    const pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                            Environment(), out[1]);
    // The parent's copy of the write end must go: while it is open, read would not report end of
    // file if the daemon died, and the loop would run its full 10 seconds.
    close(out[1]);
    if (bus > 0) started_.push_back(bus);
    std::string line;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A blocking read could hang past the deadline that the loop checks.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < giveUp) {
      char c;
      // One byte at a time up to the newline. A result of 0 means the daemon closed its end; with
      // nothing to read yet the result is -1, and the loop sleeps 5 ms.
      const ssize_t got = read(out[0], &c, 1);
      if (got == 1 && c == '\n') break;
      if (got == 1) line += c;
      else if (got == 0) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(out[0]);
    busAddress_ = line;
  }
  // Catches a failed pipe, a failed spawn and a daemon that printed nothing alike.
  if (busAddress_.empty()) {
    error_ = "the session bus did not start";
    return false;
  }

  const pid_t kwin = Spawn({kwin_, "--virtual", "--width", "1280", "--height", "800",
                            "--no-lockscreen", "--no-global-shortcuts", "--socket", socket_},
                           Environment(), -1);
  if (kwin > 0) started_.push_back(kwin);
  // KWin loads its effects and scripting before it takes its bus name.
  if (kwin <= 0 || !kivra::testing::WaitUntil([&] { return KWinAnswers(); }, 60000)) {
    error_ = "kwin_wayland did not start (set KIVRA_KWIN_LOG=/path for its messages)";
    return false;
  }
  return true;
}

// The socket alone does not show that scripting is ready, so a real call follows. Whether a script
// named "none" is loaded does not matter: gdbus exits with 0 once a reply arrives. Each poll reaps
// its own gdbus, so it never enters started_.
bool KWinSession::KWinAnswers() {
  struct stat st{};
  if (stat(SocketPath().c_str(), &st) != 0) return false;
  const pid_t pid = Spawn({"gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                           "/Scripting", "--method", "org.kde.kwin.Scripting.isScriptLoaded", "none"},
                          Environment(), -1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// KWin offers its restricted Wayland interfaces to a client whose executable matches the Exec line
// of a desktop entry that lists them. `executable` must therefore be the path the client really
// runs from, and `interfaces` a comma-separated list.
void KWinSession::GrantInterfaces(const std::string& entryName, const std::string& executable,
                                  const std::string& interfaces) const {
  kivra::testing::WriteFile(home_ + "/.local/share/applications/" + entryName + ".desktop",
                      "[Desktop Entry]\nType=Application\nName=" + entryName +
                          "\nExec=" + executable +
                          "\nX-KDE-Wayland-Interfaces=" + interfaces + "\n");
}

pid_t KWinSession::Launch(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, Environment(), -1);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

// env -i keeps the caller's variables out, and quoting the command as one word leaves its pipes
// and redirections to the inner sh.
std::string KWinSession::InSession(const std::string& command) const {
  std::string line = "env -i ";
  for (const std::string& e : Environment()) line += ShellQuoted(e) + " ";
  return line + "sh -c " + ShellQuoted(command);
}

void KWinSession::Stop(pid_t pid) {
  if (pid <= 0) return;
  // A PID not listed, or already stopped, is left alone, since its number may have been given to
  // another process.
  const auto it = std::find(started_.begin(), started_.end(), pid);
  if (it == started_.end()) return;
  started_.erase(it);
  // A child that has exited but is not yet reaped still accepts the signal, so an early death also
  // reaches the waitpid below.
  if (kill(pid, SIGTERM) != 0) return;
  // Allows 3 seconds for a normal end before SIGKILL, after which the blocking waitpid reaps the
  // child.
  const bool reaped = kivra::testing::WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 3000);
  if (!reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Call it after Start, which fills in the paths and the bus address. A relative WAYLAND_DISPLAY is
// looked up under XDG_RUNTIME_DIR, so the two are set together; DISPLAY is removed so that a
// toolkit cannot fall back to an X server.
void KWinSession::ExportToThisProcess() const {
  setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runDir_.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  unsetenv("DISPLAY");
}

}  // namespace kivra::kwinsession
