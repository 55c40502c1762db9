// The user's hand on a wlroots compositor, for the package's shell test:
// `wayland_hand WIDTH HEIGHT` holds a virtual pointer of its own over an
// output layout WIDTH × HEIGHT and, for each line "X Y" on its standard
// input, clicks there and answers "clicked". sway without input devices
// gives no other way to click, and the pointer must outlive each click:
// windows take up a new pointer only some time after it appears.
#include <cstdio>
#include <cstdlib>

#include "tests/support/wayland_user_hand.h"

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
  auto hand = kivra::swaysession::UserHand::Open();
  if (hand == nullptr) {
    std::fprintf(stderr, "%s: the compositor offers no virtual pointer\n", argv[0]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int x = 0, y = 0;
  while (std::scanf("%d %d", &x, &y) == 2) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      std::printf("outside\n");
    } else {
      hand->Click(x, y, width, height);
      std::printf("clicked\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
