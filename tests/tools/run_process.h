// Runs a program to its end and collects what it wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivra::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// What the program is given besides its arguments.
struct ProcessInput {
  // Written to its standard input through a pipe; none: the caller's stdin.
  std::optional<std::string> stdinBytes;
  // NAME=value entries set on top of the caller's environment ("NAME=" sets
  // it empty).
  std::vector<std::string> environment;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessInput& input = {});

}  // namespace kivra::testing
