// How core code talks to the user: modal messages and beeps. The main window
// implements it with message boxes titled "Kivra"; tests record the calls.
#pragma once

#include <string>

namespace kivra {

enum class Beep { Default, Question };

// Whether the message is shown under the always-on-top suspension (the
// window leaves the topmost band while the box is up) or plainly.
enum class Topmost { Suspend, Keep };

class IUserMessages {
 public:
  virtual ~IUserMessages() = default;
  // Shows a modal message (text in code page 932) and returns once it is closed.
  virtual void ShowMessage(const std::string& cp932Text, Topmost mode) = 0;
  virtual void SoundBeep(Beep kind) = 0;
};

}  // namespace kivra
