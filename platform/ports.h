// Small interfaces for what the program gets from the desktop besides
// windows and keys: the clipboard and waiting. One real implementation on Qt
// (platform/qt), fakes in the tests.
#pragma once

#include <cstdint>
#include <string>

namespace kivra {

// Clipboard text is handled as UTF-8, exactly as the desktop gave it; the
// caller converts to code page 932 only where the text becomes a document or
// a heading.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual bool HasText() = 0;
  virtual std::string TextUtf8() = 0;
  virtual void SetTextUtf8(const std::string& utf8) = 0;
  virtual void Clear() = 0;
};

// Every wait keeps the program's own events flowing (except user input), so
// that a clipboard we own is served and the window repaints meanwhile.
class IWaiter {
 public:
  virtual ~IWaiter() = default;
  virtual void Wait(int ms) = 0;  // ms <= 0 only pumps once
  virtual void Pump() = 0;        // handles what is pending, then returns
  virtual int64_t NowMs() = 0;    // a monotonic clock
};

}  // namespace kivra
