// Where the window's messages, error reports and beeps end up. The window
// adds the always-on-top suspension itself; a sink only shows. The real sink
// uses message boxes titled "Kivra"; tests record.
#pragma once

#include <string>

#include "common/user_messages.h"

class QWidget;

namespace kivra {

class IMessageSink : public IUserMessages {
 public:
  // A platform error (file, integer conversion, rejected pattern) that
  // abandoned the handler under way.
  virtual void ShowError(const std::string& cp932Text) = 0;
};

class QtMessageBoxes : public IMessageSink {
 public:
  explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
  void ShowMessage(const std::string& cp932Text, Topmost mode) override;
  void SoundBeep(Beep kind) override;
  void ShowError(const std::string& cp932Text) override;

 private:
  QWidget* parent_;
};

}  // namespace kivra
