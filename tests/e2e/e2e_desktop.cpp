/*
 * Picks the desktop implementation by name and runs shell commands without stalling the test's
 * event loop. RunPumping leaves the blocking read to a worker thread while the calling thread
 * polls through E2EWait, which runs the waiter set by SetE2EWait. Until one is set, E2EWait
 * returns at once and the polling does not pause.
 */
#include "tests/e2e/e2e_desktop.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <utility>

namespace kivra::e2e {
namespace {

std::function<void(int)>& Waiter() {
  static std::function<void(int)> wait;
  return wait;
}

}  // namespace

void SetE2EWait(std::function<void(int)> wait) { Waiter() = std::move(wait); }

void E2EWait(int ms) {
  if (Waiter()) Waiter()(ms);
}

std::string RunPumping(const std::string& command, int* status) {
  auto result = std::async(std::launch::async, [command] {
    // The preset -1 stays when the command cannot be started, and also stands for a command that
    // did not exit normally.
    std::pair<std::string, int> ran{"", -1};
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[512];
      size_t got;
      while ((got = fread(buf, 1, sizeof buf, p)) > 0) ran.first.append(buf, got);
      const int wait = pclose(p);
      ran.second = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    }
    return ran;
  });
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) E2EWait(10);
  auto [out, exitStatus] = result.get();
  if (status != nullptr) *status = exitStatus;
  return out;
}

}  // namespace kivra::e2e

namespace kivra::e2e {

std::unique_ptr<E2EDesktop> MakeX11E2EDesktop();
std::unique_ptr<E2EDesktop> MakeSwayE2EDesktop();
std::unique_ptr<E2EDesktop> MakeGnomeE2EDesktop();
std::unique_ptr<E2EDesktop> MakeKWinE2EDesktop();

std::unique_ptr<E2EDesktop> MakeE2EDesktop(const std::string& name) {
  // An empty name, as when the option is not given, means X11.
  if (name.empty() || name == "x11") return MakeX11E2EDesktop();
  if (name == "sway") return MakeSwayE2EDesktop();
  if (name == "gnome") return MakeGnomeE2EDesktop();
  if (name == "kwin") return MakeKWinE2EDesktop();
  return nullptr;
}

}  // namespace kivra::e2e
