// A message sink that remembers what the code under test showed.
#pragma once

#include <string>
#include <vector>

#include "common/user_messages.h"

namespace kivra::testing {

struct ShownMessage {
  std::string text;  // CP932
  Topmost mode;
};

class RecordingMessages : public IUserMessages {
 public:
  void ShowMessage(const std::string& cp932Text, Topmost mode) override {
    shown.push_back({cp932Text, mode});
  }
  void SoundBeep(Beep) override { ++beeps; }

  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& m : shown) n += m.text == text;
    return n;
  }

  std::vector<ShownMessage> shown;
  int beeps = 0;
};

}  // namespace kivra::testing
