// Termination signals on a real process: the first asks the event loop to
// quit; when the program is stuck and never gets there, the second ends it
// at once, by the signal itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include "platform/signals/termination_signals.h"

namespace kivra {
namespace {

int g_reportFd = -1;

void ReportSignal() noexcept {
  const char seen = 's';
  [[maybe_unused]] const ssize_t n = write(g_reportFd, &seen, 1);
}

// The next byte from `fd`, or 0 when none comes within ten seconds.
char ReadByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char byte = 0;
  if (poll(&p, 1, 10000) != 1 || read(fd, &byte, 1) != 1) return 0;
  return byte;
}

[[noreturn]] void RunStuck(int reportFd) {
  g_reportFd = reportFd;
  int argc = 1;
  char name[] = "stuck";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  if (!QuitOnTerminationSignals(&app, &ReportSignal)) _exit(3);
  const char ready = 'r';
  if (write(reportFd, &ready, 1) != 1) _exit(4);
  // Stuck: the event loop never runs, so the quit the first signal asks for
  // never comes.
  for (;;) pause();
}

TEST(TerminationSignals, ASecondSignalEndsAStuckProgramAtOnce) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    RunStuck(report[1]);
  }
  close(report[1]);
  ASSERT_EQ(ReadByte(report[0]), 'r');
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(ReadByte(report[0]), 's');  // the first one was handled
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the first signal ended it";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // Its end closes the pipe: end of file, then its status.
  pollfd p{report[0], POLLIN, 0};
  char byte = 0;
  if (poll(&p, 1, 10000) != 1 || read(report[0], &byte, 1) != 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second signal did not end it";
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  close(report[0]);
}

}  // namespace
}  // namespace kivra
