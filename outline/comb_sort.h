// The comb sort that orders the collected outline codes in place.
#pragma once

#include <cstdint>

namespace kivra {

// The shrink factor 1.3 as the original six-byte real holds it. For the table
// sizes used here it gives the same gaps as 1.3 would.
inline constexpr double kCombShrink = 1.2999999999992724;

// The gap after `gap`: gap / shrink truncated, at least 1; 9 and 10 become 11,
// which avoids the slow gap sequences that pass through them.
double NextCombGap(double gap);

// Sorts codes[first..last] (inclusive) ascending, signed comparison.
void CombSortCodes(int32_t* codes, int32_t first, int32_t last);

}  // namespace kivra
