// Recording stand-ins for the clipboard, the waits and the message boxes,
// sharing the fake desktop's log so that the order of clipboard changes,
// waits and keys can be checked.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/user_messages.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/ports.h"

namespace kivra::fakes {

// The text is the format kTextMime; `other` holds the rest, in order.
// Every change moves `changes`; TakeByOther is another program copying.
class Clipboard : public IClipboard {
 public:
  static constexpr const char* kTextMime = "text/plain";
  explicit Clipboard(FakeDesktop& log) : log_(log) {}
  bool HasText() override { return hasText; }
  std::string TextUtf8() override { return text; }
  void SetTextUtf8(const std::string& utf8) override {
    text = utf8;
    hasText = true;
    other.clear();
    ++changes;
    log_.Note("[clip:" + utf8 + "]");
  }
  void Clear() override {
    text.clear();
    hasText = false;
    other.clear();
    ++changes;
    log_.Note("[clear]");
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
    log_.Note("[put back:" + mimes + "]");
  }
  uint64_t ChangeCount() override { return changes; }
  void TakeByOther(const std::vector<ClipboardFormat>& formats) {
    Put(formats);
    log_.Note("[taken]");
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

 private:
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
  FakeDesktop& log_;
};

class Waiter : public IWaiter {
 public:
  explicit Waiter(FakeDesktop& log) : log_(log) {}
  void Wait(int ms) override {
    log_.Note("[wait " + std::to_string(ms) + "]");
    now += ms > 0 ? ms : 0;
    if (onWait) onWait(now);
  }
  void Pump() override {
    if (onWait) onWait(now);
  }
  int64_t NowMs() override { return now; }
  int64_t now = 0;
  std::function<void(int64_t)> onWait;

 private:
  FakeDesktop& log_;
};

class Messages : public IUserMessages {
 public:
  void ShowMessage(const std::string& cp932Text, Topmost mode) override {
    shown.emplace_back(cp932Text, mode);
  }
  void SoundBeep(Beep kind) override { beeps.push_back(kind); }
  std::vector<std::pair<std::string, Topmost>> shown;
  std::vector<Beep> beeps;
};

// A system file (written from UTF-8 as CP932 with CR LF) in a fresh
// temporary directory, removed with the object.
class SystemFile {
 public:
  explicit SystemFile(const std::string& utf8Body);
  ~SystemFile();
  const std::string& Path() const { return path_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, path_;
};

}  // namespace kivra::fakes
