// The user's hand on KWin, for the package's shell test: `kwin_hand WIDTH
// HEIGHT` holds a pointer of KWin's fake input and clicks where its standard
// input says (tests/package/hand_loop.h). KWin offers fake input only to a
// program whose installed desktop entry names its exact path, so the test
// writes one for this binary before KWin starts; without it the hand says
// so and exits.
#include <memory>

#include "tests/package/hand_loop.h"
#include "tests/support/kwin_user_hand.h"

int main(int argc, char** argv) {
  std::shared_ptr<kivra::kwinsession::KWinUserHand> hand;
  return kivra::testing::RunHandLoop(argc, argv, "KWin offers this program no fake input", [&] {
    hand = kivra::kwinsession::KWinUserHand::Open();
    std::function<bool(int, int, int, int)> click;
    if (hand != nullptr) click = [&](int x, int y, int, int) { return hand->Click(x, y); };
    return click;
  });
}
