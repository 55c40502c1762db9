/*
 * Runs a program in a child process and returns its exit status and output. The child writes to
 * two temporary files, and its standard input, if given, comes through a pipe that the parent
 * fills. Only after waitpid are the files read back into the result. When files, pipe or child
 * cannot be set up, the result keeps its default status of -1.
 */
#include "tests/tools/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kivra::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary file that is removed with its holder.
struct TempFile {
  TempFile() {
    char name[] = "/tmp/kivra_tools_test_XXXXXX";
    // mkstemp fills in the X's of name, so path must be copied afterwards.
    fd = mkstemp(name);
    path = name;
  }
  ~TempFile() {
    if (fd >= 0) close(fd);
    unlink(path.c_str());
  }
  int fd;
  std::string path;
};

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessInput& input) {
  TempFile out, err;
  ProcessResult result;
  if (out.fd < 0 || err.fd < 0) return result;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int toChild[2] = {-1, -1};
  if (input.stdinBytes && pipe(toChild) != 0) return result;

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out.fd, STDOUT_FILENO);
    dup2(err.fd, STDERR_FILENO);
    if (input.stdinBytes) {
      // The child must also close its copy of the write end, or it would never see the end of its
      // own input.
      dup2(toChild[0], STDIN_FILENO);
      close(toChild[0]);
      close(toChild[1]);
    }
    for (const std::string& entry : input.environment) {
      const size_t eq = entry.find('=');
      setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv fails; _exit skips the exit handlers inherited from the parent.
    _exit(127);
  }
  if (input.stdinBytes) {
    close(toChild[0]);
    std::signal(SIGPIPE, SIG_IGN);  // a child that stops reading early is no failure here
    // The child's output goes to files, so writing all of it cannot block
    // for good while the child runs.
    const std::string& bytes = *input.stdinBytes;
    for (size_t done = 0; pid > 0 && done < bytes.size();) {
      const ssize_t n = write(toChild[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // This is the child's end of input. Without it, a child reading to the end would keep waitpid
    // waiting.
    close(toChild[1]);
  }
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = Slurp(out.path);
  result.err = Slurp(err.path);
  return result;
}

}  // namespace kivra::testing
