// Starting the programs of a test session (a display server, a bus, a
// compositor, an editor): each in a process group of its own, so that a
// stray signal to the test's group does not reach it, and dying with the
// test, even one that is killed before it can clean up.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kivra::testing {

// Runs argv with env; the child's PID. Its input is /dev/null; its output
// goes to `outFd`, or where its errors go when `outFd` is -1. Its errors go
// to the file named by the environment variable `logVariable` when that is
// set (a developer's look at a program's complaints), else to /dev/null.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 int outFd = -1, const char* logVariable = nullptr);

// `s` as one word of a POSIX shell command line.
std::string ShellQuoted(const std::string& s);

}  // namespace kivra::testing
