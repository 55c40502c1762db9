/*
 * Forks a child, sets up its process group, its death signal and its standard descriptors, then
 * replaces it with the program; the parent returns straight after the fork, so a program that
 * cannot be run shows only in the child's exit status.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace kivra::testing {

pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 int outFd, const char* logVariable) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) _exit(1);  // the test ended before the line above
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  const char* log = logVariable != nullptr ? std::getenv(logVariable) : nullptr;
  const int err = log != nullptr ? open(log, O_WRONLY | O_CREAT | O_APPEND, 0644) : null;
  // Errors are wired first because output may be a copy of descriptor 2; a log that cannot be
  // opened falls back to /dev/null.
  dup2(err >= 0 ? err : null, 2);
  dup2(outFd >= 0 ? outFd : 2, 1);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace kivra::testing
