// BuildTreeTexts: the box-drawing prefix of every item, in one forward pass.
//
// nextAtLevel[m] is the next item of level m that still belongs to the branch
// of the item being drawn (0 when there is none); slot 0 holds N + 1. A column
// j of item k shows "┃" when its branch goes on below (nextAtLevel[j] != 0)
// and "　" when it has ended; the item's own column shows "┣" when a later
// sibling exists and "┗" otherwise. The first item opens the tree with "┏".
// An item updates only the slots of its own level and the deeper ones, each
// search stopping at the end of the enclosing branch, so the pass never
// rescans the whole outline per column.
#include "outline/extraction.h"

#include <algorithm>
#include <array>

namespace kivra {
namespace {

constexpr char kTreeFirst[] = "\x84\xAC";     // ┏
constexpr char kTreeGoesOn[] = "\x84\xAB";    // ┃
constexpr char kTreeSibling[] = "\x84\xB0";   // ┣
constexpr char kTreeLast[] = "\x84\xAF";      // ┗
constexpr char kTreeEnded[] = "\x81\x40";     // full-width space

int32_t LevelOf(const OutlineModel& m, int32_t k) {
  return std::clamp<int32_t>(m.ItemLevel(k), 1, kMaxOutlineLevels);
}

class TreeBuilder {
 public:
  TreeBuilder(const OutlineModel& m, int32_t itemCount, int32_t maxLevel)
      : m_(m), n_(itemCount), maxLevel_(maxLevel) {
    next_.fill(0);
    next_[0] = n_ + 1;
  }

  // Recomputes the slots of levels `level`..maxLevel for item k.
  void Update(int32_t k, int32_t level) {
    for (int32_t m = level; m <= maxLevel_; ++m) {
      int32_t bound = n_ + 1;
      for (int32_t j = 0; j < m; ++j)
        if (next_[j] > 0) bound = std::min(bound, next_[j]);
      int32_t found = 0;
      for (int32_t i = k + 1; i < bound; ++i) {
        if (LevelOf(m_, i) == m) {
          found = i;
          break;
        }
      }
      next_[m] = found;
    }
  }

  std::string Prefix(int32_t level) const {
    std::string prefix;
    prefix.reserve(2 * level);
    for (int32_t j = 1; j < level; ++j) prefix += next_[j] != 0 ? kTreeGoesOn : kTreeEnded;
    prefix += next_[level] != 0 ? kTreeSibling : kTreeLast;
    return prefix;
  }

 private:
  const OutlineModel& m_;
  int32_t n_;
  int32_t maxLevel_;
  std::array<int32_t, kMaxOutlineLevels + 1> next_;
};

}  // namespace

void BuildTreeTexts(OutlineModel& m) {
  const int32_t n = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  int32_t maxLevel = 1;
  for (int32_t k = 1; k <= n; ++k) maxLevel = std::max(maxLevel, LevelOf(m, k));
  m.MaxLevel = maxLevel;
  if (m.ShownLevel > maxLevel) m.ShownLevel = maxLevel;
  if (n < 1) return;

  auto& items = m.ItemTexts();
  auto& tree = m.TreeTexts();
  TreeBuilder builder(m, n, maxLevel);

  const int32_t firstLevel = LevelOf(m, 1);
  std::string first;
  for (int32_t j = 1; j < firstLevel; ++j) first += kTreeGoesOn;
  tree[1] = first + kTreeFirst + items[1];
  builder.Update(1, 1);

  for (int32_t k = 2; k <= n; ++k) {
    const int32_t level = LevelOf(m, k);
    builder.Update(k, level);
    tree[k] = builder.Prefix(level) + items[k];
  }
}

}  // namespace kivra
