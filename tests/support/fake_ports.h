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

// The text is the format kTextMime; `other` holds the rest, in order. Every
// change moves `changes`, as a real clipboard's owner changes; TakeByOther
// is another program copying.
class FakeClipboard : public IClipboard {
 public:
  static constexpr const char* kTextMime = "text/plain";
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
    other.clear();
    ++changes;
    Note("[clip:" + utf8 + "]");
  }
  void Clear() override {
    text.clear();
    hasText = false;
    other.clear();
    ++changes;
    Note("[clear]");
  }
  std::vector<std::string> Formats() override {
    std::vector<std::string> mimes;
    if (hasText) mimes.push_back(kTextMime);
    for (const ClipboardFormat& f : other) mimes.push_back(f.mime);
    return mimes;
  }
  std::string FormatBytes(const std::string& mime) override {
    if (mime == kTextMime) return hasText ? text : std::string();
    for (const ClipboardFormat& f : other)
      if (f.mime == mime) return f.bytes;
    return {};
  }
  void SetFormats(const std::vector<ClipboardFormat>& formats) override {
    Put(formats);
    std::string mimes;
    for (const ClipboardFormat& f : formats) mimes += (mimes.empty() ? "" : ",") + f.mime;
    Note("[put back:" + mimes + "]");
  }
  uint64_t OwnerStamp() override { return changes; }
  void TakeByOther(const std::vector<ClipboardFormat>& formats) {
    Put(formats);
    Note("[taken]");
  }
  // Everything on the clipboard, text first.
  std::vector<ClipboardFormat> All() {
    std::vector<ClipboardFormat> all;
    for (const std::string& mime : Formats()) all.push_back({mime, FormatBytes(mime)});
    return all;
  }

  bool hasText = false;
  std::string text;
  std::vector<ClipboardFormat> other;
  uint64_t changes = 0;
  int reads = 0;  // HasText calls: how often the code under test looked

 private:
  void Note(const std::string& what) {
    if (log_ != nullptr) log_->Note(what);
  }
  void Put(const std::vector<ClipboardFormat>& formats) {
    hasText = false;
    text.clear();
    other.clear();
    for (const ClipboardFormat& f : formats) {
      if (f.mime == kTextMime) {
        hasText = true;
        text = f.bytes;
      } else {
        other.push_back(f);
      }
    }
    ++changes;
  }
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
