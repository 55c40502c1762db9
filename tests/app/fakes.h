// Recording stand-ins for what the window reaches outside itself: message
// boxes and beeps, the clipboard, and waits on a clock that only moves when
// the code under test waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/message_sink.h"
#include "jString/codec.h"
#include "platform/ports.h"

namespace kivra::testing {

struct ShownMessage {
  std::string utf8;  // converted for readable assertions
  Topmost mode;
  bool error = false;
};

class RecordingSink : public IMessageSink {
 public:
  std::vector<ShownMessage> messages;
  std::vector<Beep> beeps;
  // Runs while a message is "on screen", e.g. to look at the window then.
  std::function<void(const ShownMessage&)> onMessage;
  std::function<void(Beep)> onBeep;

  void ShowMessage(const std::string& cp932Text, Topmost mode) override {
    messages.push_back({Cp932ToUtf8(cp932Text), mode, false});
    if (onMessage) onMessage(messages.back());
  }
  void SoundBeep(Beep kind) override {
    beeps.push_back(kind);
    if (onBeep) onBeep(kind);
  }
  void ShowError(const std::string& cp932Text) override {
    messages.push_back({Cp932ToUtf8(cp932Text), Topmost::Keep, true});
    if (onMessage) onMessage(messages.back());
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : messages) texts.push_back(m.utf8);
    return texts;
  }
};

// Text only, yet every change moves the change count as a real clipboard's.
class FakeClipboard : public IClipboard {
 public:
  bool hasText = false;
  std::string text;
  int reads = 0;
  uint64_t changes = 0;
  bool HasText() override {
    ++reads;
    return hasText;
  }
  std::string TextUtf8() override { return hasText ? text : std::string(); }
  void SetTextUtf8(const std::string& utf8) override {
    text = utf8;
    hasText = true;
    ++changes;
  }
  void Clear() override {
    text.clear();
    hasText = false;
    ++changes;
  }
  std::vector<std::string> Formats() override {
    return hasText ? std::vector<std::string>{"text/plain"} : std::vector<std::string>{};
  }
  std::string FormatBytes(const std::string& mime) override {
    return mime == "text/plain" ? TextUtf8() : std::string();
  }
  void SetFormats(const std::vector<ClipboardFormat>& formats) override {
    Clear();
    for (const ClipboardFormat& f : formats)
      if (f.mime == "text/plain") SetTextUtf8(f.bytes);
  }
  uint64_t ChangeCount() override { return changes; }
};

// Time moves only by Wait; onWait runs after every wait with the new time,
// so a test can put text on the clipboard at a chosen moment.
class FakeWaiter : public IWaiter {
 public:
  int64_t now = 0;
  std::vector<int> waits;
  int pumps = 0;
  std::function<void(int64_t now)> onWait;
  void Wait(int ms) override {
    waits.push_back(ms);
    if (ms > 0) now += ms;
    if (onWait) onWait(now);
  }
  void Pump() override { ++pumps; }
  int64_t NowMs() override { return now; }
};

}  // namespace kivra::testing
