// The user's hand on a wlroots compositor, for the package's shell test:
// `wayland_hand WIDTH HEIGHT` holds a virtual pointer of its own over an
// output layout WIDTH × HEIGHT and clicks where its standard input says
// (tests/package/hand_loop.h). sway without input devices gives no other way
// to click, and the pointer must outlive each click: windows take up a new
// pointer only some time after it appears.
#include <memory>

#include "tests/package/hand_loop.h"
#include "tests/support/wayland_user_hand.h"

int main(int argc, char** argv) {
  std::shared_ptr<kivra::swaysession::UserHand> hand;
  return kivra::testing::RunHandLoop(argc, argv, "the compositor offers no virtual pointer", [&] {
    hand = kivra::swaysession::UserHand::Open();
    std::function<bool(int, int, int, int)> click;
    if (hand != nullptr) {
      click = [&](int x, int y, int width, int height) {
        hand->Click(x, y, width, height);
        return true;
      };
    }
    return click;
  });
}
