/*
 * Gives tests a throwaway X server with a window manager and takes both down again. Start walks
 * the display numbers 40 to 89, spawns Xvfb on one that looks free, waits until it answers, then
 * spawns openbox there and waits for its mark on the root window. When either does not come up in
 * time, both are stopped and the next number is tried. An id of 0 means no child, so stopping also
 * works on a session that is only half started.
 */
#include "tests/app/x11_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace kivra::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& kv : extraEnv) {
    // The key keeps its '=', so "HOME=" replaces HOME but leaves a variable such as HOMEPAGE
    // alone. Each extra entry therefore needs an '='.
    const std::string key = kv.substr(0, kv.find('=') + 1);
    std::erase_if(env, [&](const std::string& s) { return s.rfind(key, 0) == 0; });
    env.push_back(kv);
  }
  // These arrays only borrow the strings' buffers, so argv and env must stay unchanged until the
  // spawn call has returned.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A program that cannot be run may give an error here or a child that exits at once; callers
  // catch the latter with Alive.
  return rc == 0 ? pid : 0;
}

bool DisplayFree(int n) {
  return !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
         !fs::exists("/tmp/.X" + std::to_string(n) + "-lock");
}

// Polls until `ready` holds or the time is up.
template <typename F>
bool WaitFor(F ready, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool CanConnect(const std::string& display) {
  // xcb_connect returns an object even on failure, and that object must be disconnected too.
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return ok;
}

bool HasWindowManager(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool ok = false;
  if (xcb_connection_has_error(c) == 0) {
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists, so polling does not create it.
    auto* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
      xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      auto* prop = xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      ok = prop != nullptr && xcb_get_property_value_length(prop) > 0;
      free(prop);
    }
    free(atom);
  }
  xcb_disconnect(c);
  return ok;
}

// Whether a child still runs; a child that ended is reaped and forgotten, so
// its id is never signalled later.
bool Alive(pid_t& pid) {
  // waitpid would take 0 or a negative id as a whole group of children.
  if (pid <= 0) return false;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) return true;
  pid = 0;
  return false;
}

void StopProcess(pid_t& pid) {
  if (!Alive(pid)) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 3000)) {
    // Reached also when the child ended during the last sleep; it is still unreaped then, so the
    // signal does no harm and the wait collects it.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = 0;
}

}  // namespace

bool X11Session::Start() {
  home_ = (fs::temp_directory_path() / ("kivra_x11_home_" + std::to_string(getpid()))).string();
  fs::create_directories(home_);
  const std::string compose = home_ + "/empty.compose";
  std::ofstream(compose).close();  // openbox re-reads the Compose table otherwise

  // Start somewhere that depends on the process so parallel suites differ;
  // a display another suite takes at the same moment is given up for the next.
  const int first = static_cast<int>(getpid() % 50);
  for (int i = 0; i < 50; ++i) {
    // Wraps within 40 to 89: with first = 45, i = 4 gives 89 and i = 5 gives 40.
    const int n = 40 + (first + i) % 50;
    if (!DisplayFree(n)) continue;
    const std::string display = ":" + std::to_string(n);
    xvfb_ = Spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    if (xvfb_ == 0) {
      error_ = "Xvfb could not be started";
      return false;
    }
    // Ready when it answers, and it must be our server that answers.
    if (!WaitFor([&] { return !Alive(xvfb_) || CanConnect(display); }, 5000) || !Alive(xvfb_)) {
      StopProcess(xvfb_);
      continue;
    }
    wm_ = Spawn({"openbox", "--sm-disable"},
                {"DISPLAY=" + display, "HOME=" + home_, "XCOMPOSEFILE=" + compose});
    if (wm_ != 0 &&
        WaitFor([&] { return !Alive(wm_) || HasWindowManager(display); }, 10000) && Alive(wm_)) {
      display_ = display;
      return true;
    }
    StopProcess(wm_);
    StopProcess(xvfb_);
  }
  error_ = "no display with Xvfb and openbox could be started";
  return false;
}

void X11Session::Stop() {
  // The window manager goes first, while its server still runs.
  StopProcess(wm_);
  StopProcess(xvfb_);
  if (!home_.empty()) {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    home_.clear();
  }
}

}  // namespace kivra::testing
