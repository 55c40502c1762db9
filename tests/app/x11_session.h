// A private X server for a test binary: Xvfb on a free display and openbox
// on it, started before the application object and stopped by their ids.
#pragma once

#include <sys/types.h>

#include <string>

namespace kivra::testing {

class X11Session {
 public:
  // Starts both; false (with the reason in error()) when they do not come up.
  bool Start();
  void Stop();
  ~X11Session() { Stop(); }

  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  pid_t xvfb_ = 0;
  pid_t wm_ = 0;
  std::string display_;
  std::string error_;
  std::string home_;
};

}  // namespace kivra::testing
