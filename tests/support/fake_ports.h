// Recording stand-ins for the clipboard and the waits. Given a fake desktop,
// both also note what they do in its log, so that the order of clipboard
// changes, waits and keys can be checked as one sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "tests/support/fake_desktop.h"

namespace kivra::testing {

class FakeClipboard : public IClipboard {
 public:
  FakeClipboard() = default;
  explicit FakeClipboard(FakeDesktop& log) : log_(&log) {}

  bool HasText() override {
    ++reads;
    return hasText;
  }
  std::string TextUtf8() override { return hasText ? text : std::string(); }
  void SetTextUtf8(const std::string& utf8) override {
    text = utf8;
    hasText = true;
    if (log_ != nullptr) log_->Note("[clip:" + utf8 + "]");
  }
  void Clear() override {
    text.clear();
    hasText = false;
    if (log_ != nullptr) log_->Note("[clear]");
  }

  bool hasText = false;
  std::string text;
  int reads = 0;  // HasText calls: how often the code under test looked

 private:
  FakeDesktop* log_ = nullptr;
};

// Time moves only by Wait. onWait runs whenever the code under test lets
// events run (after every wait, with the new time, and at every pump), so a
// test can change the world at a chosen moment, as the desktop would.
class FakeWaiter : public IWaiter {
 public:
  FakeWaiter() = default;
  explicit FakeWaiter(FakeDesktop& log) : log_(&log) {}

  void Wait(int ms) override {
    waits.push_back(ms);
    if (log_ != nullptr) log_->Note("[wait " + std::to_string(ms) + "]");
    if (ms > 0) now += ms;
    if (onWait) onWait(now);
  }
  void Pump() override {
    ++pumps;
    if (onWait) onWait(now);
  }
  int64_t NowMs() override { return now; }

  int64_t now = 0;
  std::vector<int> waits;
  int pumps = 0;
  std::function<void(int64_t now)> onWait;

 private:
  FakeDesktop* log_ = nullptr;
};

}  // namespace kivra::testing
