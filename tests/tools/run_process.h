// Runs a program to its end and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace kivra::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace kivra::testing
