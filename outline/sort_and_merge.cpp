// SortAndMergeCodes: one code per line, the line's smallest level, ascending,
// followed by the end marker -1.
//
// The codes are sorted first, so the codes of one line stand together with
// the smallest level first. Keeping the first code of every run of equal lines
// is therefore the same as merging each code into its predecessor from the
// back, but it moves every entry at most once instead of shifting the tail
// for every duplicate.
#include "outline/comb_sort.h"
#include "outline/extraction.h"

#include <algorithm>

namespace kivra {

void SortAndMergeCodes(OutlineModel& m, int32_t n) {
  auto& codes = m.OutlineCodes;
  if (codes.size() < static_cast<size_t>(kOutlineTableSize)) codes.resize(kOutlineTableSize, 0);
  // Entry 0 compares as line 0 and the slot after the last code takes the marker.
  n = std::clamp<int32_t>(n, 0, kMaxCollectedCodes);
  // Sorting codes already in order changes nothing, and the collector hands
  // them over in order whenever they all fit in the table.
  if (!std::is_sorted(codes.begin() + 1, codes.begin() + 1 + n)) CombSortCodes(codes.data(), 1, n);

  int32_t kept = 0;  // entries 1..kept are merged; entry 0 stays 0
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t code = codes[i];
    if (code / 10 == codes[kept] / 10) {
      // Same line as the code kept before: the smaller level wins. Entry 0 is
      // never written; no real code has line 0.
      if (kept > 0 && code % 10 < codes[kept] % 10) codes[kept] = code;
      continue;
    }
    codes[++kept] = code;
  }
  codes[kept + 1] = -1;
  m.OutlineItemCount = kept;
}

}  // namespace kivra
