// The user's hand on KWin, for the package's shell test: `kwin_hand WIDTH
// HEIGHT` holds a pointer of KWin's fake input and, for each line "X Y" on
// its standard input, clicks there (screen coordinates) and answers
// "clicked". KWin offers fake input only to a program whose installed
// desktop entry names its exact path, so the test writes one for this
// binary before KWin starts; without it the hand says so and exits.
#include <cstdio>
#include <cstdlib>

#include "tests/support/kwin_user_hand.h"

namespace {

bool Coordinate(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 100000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 3 || !Coordinate(argv[1], &width) || !Coordinate(argv[2], &height)) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT (then lines \"X Y\" on standard input)\n", argv[0]);
    return 2;
  }
  auto hand = kivra::kwinsession::KWinUserHand::Open();
  if (hand == nullptr) {
    std::fprintf(stderr, "%s: KWin offers this program no fake input\n", argv[0]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int x = 0, y = 0;
  while (std::scanf("%d %d", &x, &y) == 2) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      std::printf("outside\n");
    } else if (!hand->Click(x, y)) {
      std::printf("lost KWin\n");
      return 1;
    } else {
      std::printf("clicked\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
