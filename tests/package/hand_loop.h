// The line protocol of the package test's hands: `HAND WIDTH HEIGHT`, then
// for each line "X Y" on standard input a click there (screen coordinates)
// and one answer: "clicked", "outside", or "lost" when the compositor went
// away. "ready" comes first, once the hand holds its pointer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kivra::testing {

inline bool HandCoordinate(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 100000) return false;
  *value = static_cast<int>(v);
  return true;
}

// `click(x, y, width, height)` is false when the pointer is lost; `click`
// itself is empty when the compositor gave no pointer, which `refusal` names.
inline int RunHandLoop(int argc, char** argv, const char* refusal,
                       const std::function<std::function<bool(int, int, int, int)>()>& open) {
  int width = 0, height = 0;
  if (argc != 3 || !HandCoordinate(argv[1], &width) || !HandCoordinate(argv[2], &height)) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT (then lines \"X Y\" on standard input)\n", argv[0]);
    return 2;
  }
  const std::function<bool(int, int, int, int)> click = open();
  if (!click) {
    std::fprintf(stderr, "%s: %s\n", argv[0], refusal);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int x = 0, y = 0;
  while (std::scanf("%d %d", &x, &y) == 2) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      std::printf("outside\n");
    } else if (!click(x, y, width, height)) {
      std::printf("lost\n");
      return 1;
    } else {
      std::printf("clicked\n");
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace kivra::testing
