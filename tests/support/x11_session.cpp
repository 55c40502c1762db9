/*
 * Builds a private X session out of child processes and holds the polling, file and shell helpers
 * that tests share. Start() brings up Xvfb, learns its display number through a pipe, then adds
 * the bus and perhaps openbox; each step fills a field that Environment() hands to the programs
 * started after it. Started PIDs collect in started_, from which Stop() and the destructor work.
 * Nearly all waiting goes through WaitUntil(), whose pause between polls can be replaced for the
 * whole process by a pump.
 */
#include "tests/support/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"

extern char** environ;

namespace kivra::testing {
namespace {

bool OnPath(const std::string& program) {
  // An unset PATH falls back to the two standard folders.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// One line from a pipe (without its newline), waiting at most timeoutMs;
// "" when nothing came.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Non-blocking, so that a silent writer cannot hold read() past the deadline.
  fcntl(fd, F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < giveUp) {
    char c;
    const ssize_t got = read(fd, &c, 1);
    if (got == 1 && c == '\n') return line;
    if (got == 1) {
      line += c;
    } else if (got == 0) {
      // End of file: the writers are gone, so what has arrived is returned without waiting out the
      // time.
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return line;
}

}  // namespace

bool X11Required() {
  const char* v = std::getenv("KIVRA_REQUIRE_X11");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

int NoX11Session(const std::string& reason) {
  const bool required = X11Required();
  std::fprintf(stderr, "%s: %s\n", required ? "FAILED (KIVRA_REQUIRE_X11=1)" : "skipped",
               reason.c_str());
  return required ? 1 : kSkipExitCode;
}

namespace {
// One pump for the whole process, empty until set. It also runs during the waits inside session
// start and Stop(), so it must be callable at those moments.
std::function<void()> g_waitPump;
}  // namespace

void SetWaitPump(std::function<void()> pump) { g_waitPump = std::move(pump); }

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the clock, so it runs at least once even with a timeout of 0,
  // and once more after the last pause.
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // No sleep is added to a pump, so the time it takes sets the pace of the polling.
    if (g_waitPump)
      g_waitPump();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Shell(const std::string& command, int* status) {
  std::string out;
  int exitStatus = -1;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    // pclose gives a wait status, not an exit code: a shell that ends with exit 3 yields 768 on
    // Linux, which WEXITSTATUS turns back into 3. A failed popen leaves -1.
    const int wait = pclose(p);
    exitStatus = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (status != nullptr) *status = exitStatus;
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string X11Session::MissingTools(const std::vector<std::string>& programs) {
  // With Xvfb and openbox absent the result is "not installed: Xvfb, openbox".
  std::string missing;
  for (const std::string& p : programs)
    if (!OnPath(p)) missing += (missing.empty() ? "" : ", ") + p;
  return missing.empty() ? "" : "not installed: " + missing;
}

X11Session::~X11Session() {
  // Stop() takes each program off the list, so stop from a copy, newest first.
  const std::vector<pid_t> running(started_.rbegin(), started_.rend());
  for (const pid_t pid : running) Stop(pid);
  // home_ is empty when Start() never made its folder, and then there is nothing to remove.
  if (!home_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(home_, error);
    if (error) std::fprintf(stderr, "could not remove %s: %s\n", home_.c_str(), error.message().c_str());
  }
}

std::vector<std::string> X11Session::Environment() const {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    // Inherited copies are dropped so that no name appears twice. The = makes the test match whole
    // names: HOME=/x goes, HOMEPAGE=x stays. QT_QPA_PLATFORM and WAYLAND_DISPLAY get no new value
    // below, which keeps programs from being steered to the developer's Wayland session.
    static const char* const replaced[] = {"DISPLAY=", "HOME=", "XDG_RUNTIME_DIR=",
                                           "DBUS_SESSION_BUS_ADDRESS=", "XCOMPOSEFILE=",
                                           "NO_AT_BRIDGE=", "QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=",
                                           "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "WAYLAND_DISPLAY="};
    bool keep = true;
    for (const char* r : replaced) keep = keep && var.rfind(r, 0) != 0;
    if (keep) env.push_back(var);
  }
  env.push_back("DISPLAY=" + display_);
  env.push_back("HOME=" + home_);
  env.push_back("XDG_RUNTIME_DIR=" + home_ + "/run");
  env.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
  env.push_back("XDG_DATA_HOME=" + home_ + "/.local/share");
  env.push_back("XDG_CACHE_HOME=" + home_ + "/.cache");
  env.push_back("XCOMPOSEFILE=" + home_ + "/empty.compose");
  env.push_back("NO_AT_BRIDGE=1");
  if (!busAddress_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
  return env;
}

void X11Session::ExportToThisProcess() const {
  for (const std::string& var : Environment()) {
    // Split at the first =, because a value may hold more of them, as a bus address like
    // unix:path=/tmp/x does.
    const size_t eq = var.find('=');
    setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
  }
}

bool X11Session::Start(bool withWindowManager) {
  char dir[] = "/tmp/kivra-x11-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error_ = "mkdtemp failed";
    return false;
  }
  // Set at once, so that the destructor removes the folder even if a later step fails.
  home_ = dir;
  std::error_code made;
  std::filesystem::create_directory(home_ + "/run", made);
  // One error code serves both calls, so the check below catches a failure of either. owner_all is
  // mode 0700, which a runtime directory is required to have.
  if (!made) std::filesystem::permissions(home_ + "/run", std::filesystem::perms::owner_all, made);
  if (made) {
    error_ = "cannot make " + home_ + "/run: " + made.message();
    return false;
  }
  // XCOMPOSEFILE points at this file, so Xlib does not take compose sequences from the developer's
  // or the locale's table.
  WriteFile(home_ + "/empty.compose", "");

  // Xvfb picks a free display itself and reports it: suites that start at
  // the same time never race for one number.
  int numberPipe[2];
  if (pipe(numberPipe) != 0) {
    error_ = "pipe failed";
    return false;
  }
  // -displayfd names the pipe's write end by its number, so the child must inherit that descriptor
  // under the same number.
  const pid_t xvfb = SpawnChild({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                            "1280x800x24", "-nolisten", "tcp"},
                           Environment(), -1);
  // With our copy closed, an Xvfb that dies early shows up as end of file instead of a ten-second
  // wait.
  close(numberPipe[1]);
  if (xvfb > 0) started_.push_back(xvfb);
  const std::string number = ReadLine(numberPipe[0], 10000);
  close(numberPipe[0]);
  if (xvfb <= 0 || number.empty()) {
    error_ = "Xvfb did not start";
    return false;
  }
  // A reported 99 becomes :99, and Environment() gives it to everything started from here on.
  display_ = ":" + number;
  if (!WaitForDisplay(10000)) {
    error_ = "Xvfb on " + display_ + " did not answer";
    return false;
  }

  // The session bus stays our child (no fork), so it is stopped like the
  // rest; it prints its address when it is ready.
  int out[2];
  if (pipe(out) == 0) {
    const pid_t bus = SpawnChild({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                            Environment(), out[1]);
    close(out[1]);
    if (bus > 0) started_.push_back(bus);
    const std::string line = ReadLine(out[0], 10000);
    close(out[0]);
    // An empty address does not fail Start(): Environment() then leaves the bus variable out.
    busAddress_ = line;
  }

  if (withWindowManager) {
    // Goes through Launch(), so openbox is on the list and is stopped before the bus and Xvfb.
    const pid_t wm = Launch({"openbox", "--sm-disable"});
    if (wm <= 0 || !WaitForWindowManager(10000)) {
      error_ = "openbox did not start";
      return false;
    }
  }
  return true;
}

pid_t X11Session::Launch(const std::vector<std::string>& argv) {
  const pid_t pid = SpawnChild(argv, Environment(), -1);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

void X11Session::Stop(pid_t pid) {
  if (pid <= 0) return;
  const auto it = std::find(started_.begin(), started_.end(), pid);
  // Only PIDs still on the list are signalled; one already stopped may belong to another process
  // by now.
  if (it == started_.end()) return;
  started_.erase(it);
  if (kill(pid, SIGTERM) != 0) return;
  // waitpid does the reaping as well as the checking, so no zombie is left behind.
  const bool reaped = WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 3000);
  if (!reaped) {
    // SIGKILL cannot be caught or ignored, so a blocking wait can follow.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

bool X11Session::WaitForDisplay(int timeoutMs) {
  return WaitUntil([&] {
    // Opening a real connection proves that the server answers; it is closed again because only
    // the success matters.
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) return false;
    XCloseDisplay(d);
    return true;
  }, timeoutMs);
}

bool X11Session::WaitForWindowManager(int timeoutMs) {
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return false;
  // False creates the atom when nobody has yet, so the same value stays right once openbox sets
  // the property.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const bool ok = WaitUntil([&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window manager that follows the EWMH standard puts its check window's id on the root
    // window. At most one item is asked for: count stays 0 while the property is missing and
    // becomes 1 once it is set.
    XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                       &count, &after, &data);
    // Xlib allocates the data anew on each poll, so it is freed inside the loop.
    if (data != nullptr) XFree(data);
    return count == 1;
  }, timeoutMs);
  XCloseDisplay(d);
  return ok;
}

}  // namespace kivra::testing
