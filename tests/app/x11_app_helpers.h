// Helpers for suites that drive the window on the private X session: the
// window manager's client list, child programs run while Qt keeps serving
// its own selections, and a guard for children a failed assertion leaves.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "tests/support/x11_session.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace kivra::testing {

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// Top-level client windows the window manager lists, with their titles.
inline std::vector<std::pair<xcb_window_t, QString>> ClientWindows() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t list = Atom(c, "_NET_CLIENT_LIST"), name = Atom(c, "_NET_WM_NAME"),
                   utf8 = Atom(c, "UTF8_STRING");
  std::vector<std::pair<xcb_window_t, QString>> windows;
  auto* prop = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1024), nullptr);
  if (prop == nullptr) return windows;
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(prop));
  for (int i = 0; i < xcb_get_property_value_length(prop) / 4; ++i) {
    auto* title = xcb_get_property_reply(
        c, xcb_get_property(c, 0, ids[i], name, utf8, 0, 256), nullptr);
    QString text;
    if (title != nullptr) {
      text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title)),
                               xcb_get_property_value_length(title));
      free(title);
    }
    windows.emplace_back(ids[i], text);
  }
  free(prop);
  return windows;
}

inline xcb_window_t FindClient(const QString& title) {
  for (const auto& [id, text] : ClientWindows())
    if (text == title) return id;
  return 0;
}

// Starts a program with arguments; its PID, or 0.
inline pid_t SpawnArgs(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 0;
  return pid;
}

inline pid_t SpawnProgram(const std::string& path) {
  pid_t pid = 0;
  const char* args[] = {path.c_str(), nullptr};
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char**>(args), environ) != 0)
    return 0;
  return pid;
}

// Waits for a child to end, events pumped; its exit status, or -1 when it
// was still running (then it is killed).
inline int WaitExit(pid_t pid, int ms) {
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program from PATH to its end without pumping events: only for
// programs that never ask this process for anything.
inline int RunToEnd(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program from PATH with events pumped meanwhile (it may read a
// selection this process owns), its standard output into `outPath` when
// given; its exit status, or -1.
inline int RunServing(const std::vector<std::string>& argv, const std::string& outPath = {},
                      int ms = 10000) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outPath.empty())
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  return WaitExit(pid, ms);
}

// A child of the test that must not outlive it, even when an assertion ends
// the test early.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace kivra::testing
