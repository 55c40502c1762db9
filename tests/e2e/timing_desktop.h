// A desktop that passes every call on and notes when the last key event
// went out, to measure how long a jump takes up to its last key.
#pragma once

#include <chrono>

#include "platform/desktop/forwarding_desktop.h"

namespace kivra {

class TimingDesktop : public ForwardingDesktop {
 public:
  explicit TimingDesktop(IDesktop& inner) : ForwardingDesktop(inner) {}
  std::chrono::steady_clock::time_point lastKey{};
  int keyEvents = 0;

  void KeyDown(uint8_t v) override { Inner().KeyDown(v); Note(); }
  void KeyUp(uint8_t v) override { Inner().KeyUp(v); Note(); }
  bool TypeCharacter(std::string_view c) override {
    const bool typed = Inner().TypeCharacter(c);
    Note();
    return typed;
  }

 private:
  void Note() {
    lastKey = std::chrono::steady_clock::now();
    ++keyEvents;
  }
};

}  // namespace kivra
