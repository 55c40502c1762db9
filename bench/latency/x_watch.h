// An observer on its own X connection and thread: it notes, with the time it
// heard of them, every change of the active window (_NET_ACTIVE_WINDOW on
// the root) and of the title of one window it is told to follow. It only
// listens to property changes, so the editor being measured does nothing
// extra for it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivra::bench {

// Milliseconds of the steady clock (CLOCK_MONOTONIC on Linux).
double NowMs();

class XWatch {
 public:
  struct Active {
    double ms;
    uint64_t window;
  };
  struct Title {
    double ms;
    std::string title;  // UTF-8
  };

  XWatch() = default;
  ~XWatch();
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  // Opens `display` and starts listening; false when it cannot.
  bool Start(const std::string& display);
  // Follows the title of `window` from now on (one window at a time).
  void FollowTitle(uint64_t window);

  std::vector<Active> ActiveSince(double ms);
  // When the answer to the ping with this token was heard (0: not yet).
  double PongAt(long token);
  std::vector<Title> TitlesSince(double ms);
  std::string LastTitle();

 private:
  void Run();

  void* dpy_ = nullptr;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Active> active_;
  std::vector<Title> titles_;
  std::vector<std::pair<long, double>> pongs_;
  std::string lastTitle_;
};

}  // namespace kivra::bench
