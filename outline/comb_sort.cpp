/*
 * Sorts a range in place by swapping entries a shrinking gap apart, until a pass at gap 1 swaps
 * nothing.
 */
#include "outline/comb_sort.h"

#include <cmath>
#include <utility>

namespace kivra {

double NextCombGap(double gap) {
  const double q = gap / kCombShrink;
  double next = q > 1 ? std::trunc(q) : 1;
  if (next == 9 || next == 10) next = 11;
  return next;
}

void CombSortCodes(int32_t* codes, int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  if (n < 2) return;
  double gap = n;
  bool swapped;
  // For 13 entries the gaps run 11, 8, 6, 4, 3, 2, 1, then stay at 1.
  do {
    gap = NextCombGap(gap);
    const int32_t g = static_cast<int32_t>(gap);
    swapped = false;
    for (int32_t i = first; i + g <= last; ++i) {
      if (codes[i + g] < codes[i]) {
        std::swap(codes[i], codes[i + g]);
        swapped = true;
      }
    }
  } while (swapped || gap > 1);
}

}  // namespace kivra
