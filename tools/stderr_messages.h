// Messages of the core, printed to stderr in UTF-8 instead of shown in a box.
#pragma once

#include <cstdio>
#include <string>

#include "common/user_messages.h"
#include "jString/codec.h"

namespace kivra::cli {

class StderrMessages : public IUserMessages {
 public:
  void ShowMessage(const std::string& cp932Text, Topmost) override {
    std::string text = Cp932ToUtf8(cp932Text);
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    text = "kivra-outline: " + text + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  void SoundBeep(Beep) override {}
};

}  // namespace kivra::cli
