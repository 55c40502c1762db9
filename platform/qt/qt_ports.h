// The clipboard and waits on Qt's event loop.
#pragma once

#include "platform/ports.h"

namespace kivra {

class QtClipboard : public IClipboard {
 public:
  QtClipboard();
  ~QtClipboard() override;
  bool HasText() override;
  std::string TextUtf8() override;
  void SetTextUtf8(const std::string& utf8) override;
  void Clear() override;
  std::vector<std::string> Formats() override;
  std::string FormatBytes(const std::string& mime) override;
  void SetFormats(const std::vector<ClipboardFormat>& formats) override;
  uint64_t OwnerStamp() override;

 private:
  class Watch;
  // Owned here and deleted in the destructor; OwnerStamp reads its count when the selection owner
  // cannot be asked.
  Watch* watch_;
};

class QtWaiter : public IWaiter {
 public:
  // Zero or less runs one Pump instead of a timed loop.
  void Wait(int ms) override;
  void Pump() override;
  // Counts from the first call, so only differences mean anything.
  int64_t NowMs() override;
};

}  // namespace kivra
