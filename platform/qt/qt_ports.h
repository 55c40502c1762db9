// The clipboard and waits on Qt's event loop.
#pragma once

#include "platform/ports.h"

namespace kivra {

class QtClipboard : public IClipboard {
 public:
  bool HasText() override;
  std::string TextUtf8() override;
  void SetTextUtf8(const std::string& utf8) override;
  void Clear() override;
};

class QtWaiter : public IWaiter {
 public:
  void Wait(int ms) override;
  void Pump() override;
  int64_t NowMs() override;
};

}  // namespace kivra
