// A desktop with a hand of the test's on it: `act` runs once, right before
// the `atKey`-th key the code under test sends goes down (counted over every
// script), as the user or another program acting between two keys would.
// Tests change the world at a chosen key this way, never after a sleep.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/desktop/forwarding_desktop.h"

namespace kivra::testing {

class HandOnTheKeyboard : public ForwardingDesktop {
 public:
  explicit HandOnTheKeyboard(IDesktop& inner) : ForwardingDesktop(inner) {}
  void KeyDown(uint8_t virtualKey) override {
    if (act && ++downs == atKey) act();
    ForwardingDesktop::KeyDown(virtualKey);
  }
  int atKey = 0;
  int downs = 0;
  std::function<void()> act;
};

}  // namespace kivra::testing
