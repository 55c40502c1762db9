// A message sink that remembers what the code under test showed, instead of
// showing it. One recorder serves every interface that shows messages: the
// core's IUserMessages (the default) and the window's sink, which adds
// ShowError (RecordingMessagesFor<IMessageSink>); the recorder needs none of
// the window's code for that.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "jString/codec.h"

namespace kivra::testing {

struct ShownMessage {
  std::string text;  // code page 932, as shown
  std::string utf8;  // the same, converted for readable assertions
  Topmost mode = Topmost::Keep;
  bool error = false;  // came through ShowError
};

// No member is marked override: ShowError overrides only where the
// interface declares it.
template <class Interface = IUserMessages>
class RecordingMessagesFor : public Interface {
 public:
  void ShowMessage(const std::string& cp932Text, Topmost mode) {
    Record(cp932Text, mode, false);
  }
  void ShowError(const std::string& cp932Text) { Record(cp932Text, Topmost::Keep, true); }
  void SoundBeep(Beep kind) {
    beeps.push_back(kind);
    if (onBeep) onBeep(kind);
  }

  // The shown texts in UTF-8, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : shown) texts.push_back(m.utf8);
    return texts;
  }
  // How often exactly this CP932 text was shown.
  int Count(const std::string& cp932Text) const {
    int n = 0;
    for (const ShownMessage& m : shown) n += m.text == cp932Text;
    return n;
  }

  std::vector<ShownMessage> shown;
  std::vector<Beep> beeps;
  // Runs while a message is "on screen", e.g. to look at the window then.
  std::function<void(const ShownMessage&)> onMessage;
  std::function<void(Beep)> onBeep;

 private:
  void Record(const std::string& cp932Text, Topmost mode, bool error) {
    shown.push_back({cp932Text, Cp932ToUtf8(cp932Text), mode, error});
    if (onMessage) onMessage(shown.back());
  }
};

using RecordingMessages = RecordingMessagesFor<>;

}  // namespace kivra::testing
