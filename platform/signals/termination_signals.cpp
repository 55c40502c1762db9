#include "platform/signals/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

namespace kivra {
namespace {

int g_pipe[2] = {-1, -1};
void (*g_atOnce)() noexcept = nullptr;
volatile sig_atomic_t g_asked = 0;

void OnSignal(int signalNumber) {
  // A second request means the orderly way out is stuck: the program ends
  // now, by the signal's own default action. What it still held is given
  // back at the next start.
  if (g_asked != 0) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  g_asked = 1;
  const int savedErrno = errno;
  if (g_atOnce != nullptr) g_atOnce();
  const char byte = static_cast<char>(signalNumber);
  // A full pipe already holds a wake-up; nothing to do about a failure here.
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

bool QuitOnTerminationSignals(QObject* parent, void (*atOnce)() noexcept) {
  if (g_pipe[0] >= 0) return true;  // installed once per process
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_atOnce = atOnce;

  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP})
    if (sigaction(s, &action, nullptr) != 0) return false;
  return true;
}

}  // namespace kivra
