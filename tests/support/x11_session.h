// A private X session for tests: Xvfb on a free display, a session bus,
// openbox (optional), and applications started in it with a fresh HOME.
// Everything started here is stopped by its PID when the session ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kivra::testing {

class X11Session {
 public:
  X11Session() = default;
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  // Why the session cannot run here ("" when it can): a missing program.
  static std::string MissingTools(const std::vector<std::string>& programs);

  // Starts Xvfb, the bus and (when asked) openbox; false with Error() set.
  bool Start(bool withWindowManager);
  const std::string& Error() const { return error_; }
  const std::string& DisplayName() const { return display_; }
  const std::string& Home() const { return home_; }

  // Starts a program in the session; its PID, or -1.
  pid_t Launch(const std::vector<std::string>& argv);
  // Stops one program started here (SIGTERM, then SIGKILL after a while).
  void Stop(pid_t pid);
  // Sets DISPLAY, HOME, the bus address … of this process to the session's,
  // so that Qt and Xlib in the test itself use it.
  void ExportToThisProcess() const;

 private:
  std::vector<std::string> Environment() const;
  bool WaitForDisplay(int timeoutMs);
  bool WaitForWindowManager(int timeoutMs);

  std::string error_;
  std::string display_;
  std::string home_;
  std::string busAddress_;
  std::vector<pid_t> started_;  // in start order; stopped in reverse
};

// Whether X11 suites must run here (KIVRA_REQUIRE_X11=1, as the project's
// test script sets): then a missing Xvfb, window manager or application is a
// failure, never a skip.
bool X11Required();

// The exit status of a suite that cannot get its X session: ctest's skip
// code (kSkipExitCode, the tests' SKIP_RETURN_CODE) on a developer's machine,
// a failure where X11 is required. Prints the reason.
inline constexpr int kSkipExitCode = 77;
int NoX11Session(const std::string& reason);

// Polls `ready` until it is true or `timeoutMs` passes: every 20 ms, or
// after each run of the wait pump where one is set.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 3000);
// What runs between two polls instead of a plain 20 ms rest: a suite with
// Qt widgets lets its events run (the selections it owns keep being served).
void SetWaitPump(std::function<void()> pump);

// Reads a whole file ("" when missing).
std::string ReadFile(const std::string& path);
// A shell command's output with its trailing newlines cut (what an
// independent observer printed); its exit status in *status (-1 when it did
// not exit normally).
std::string Shell(const std::string& command, int* status = nullptr);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace kivra::testing
