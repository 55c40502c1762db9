/*
 * Keeps a set of character codes as inclusive ranges. Add only appends, so Normalize must run
 * before Complement or Contains, which rely on sorted, disjoint ranges. Remove keeps the ranges in
 * order.
 */
#include <algorithm>

#include "grep/regex_syntax.h"

namespace kivra {

void CodeSet::Add(CharCode lo, CharCode hi) { ranges_.emplace_back(lo, hi); }

void CodeSet::Normalize() {
  std::sort(ranges_.begin(), ranges_.end());
  std::vector<std::pair<CharCode, CharCode>> merged;
  for (const auto& r : ranges_) {
    // The + 1 also joins ranges that merely touch: 1-3 and 4-6 become 1-6.
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  ranges_ = std::move(merged);
}

CodeSet CodeSet::Complement() const {
  CodeSet out;
  CharCode next = 0;
  for (const auto& r : ranges_) {
    if (r.first > next) out.ranges_.emplace_back(next, r.first - 1);
    next = r.second + 1;
  }
  if (next <= kMaxCharCode) out.ranges_.emplace_back(next, kMaxCharCode);
  return out;
}

void CodeSet::Remove(CharCode code) {
  std::vector<std::pair<CharCode, CharCode>> out;
  for (const auto& r : ranges_) {
    if (code < r.first || code > r.second) {
      out.push_back(r);
      continue;
    }
    // A range can split in two: removing 5 from 3-7 leaves 3-4 and 6-7.
    if (r.first < code) out.emplace_back(r.first, code - 1);
    if (code < r.second) out.emplace_back(code + 1, r.second);
  }
  ranges_ = std::move(out);
}

bool CodeSet::Contains(CharCode code) const {
  // Finds the first range starting above code; only the one before it can contain code.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(),
                             std::make_pair(code, kMaxCharCode + 1));
  return it != ranges_.begin() && std::prev(it)->second >= code;
}

}  // namespace kivra
