// BuildTreeTexts: the box-drawing prefix of every item, in one pass from the
// last item to the first.
//
// Column j of item k shows "┃" when the branch of level j goes on below it,
// that is when the first later item of level j or less has level exactly j,
// and "　" when that item is shallower (the branch has ended) or there is
// none; the item's own column shows "┣" when the same holds for its own
// level and "┗" otherwise. Walking backwards, nearest[j] is that first later
// item of level j or less, so every item costs one look per column, whatever
// the shape of the outline. The first item opens the tree with "┏".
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
constexpr size_t kMarkBytes = 2;

int32_t LevelOf(const OutlineModel& m, int32_t k) {
  return std::clamp<int32_t>(m.ItemLevel(k), 1, kMaxOutlineLevels);
}

}  // namespace

void BuildTreeTexts(OutlineModel& m) {
  const int32_t n = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  int32_t maxLevel = 1;
  for (int32_t k = 1; k <= n; ++k) maxLevel = std::max(maxLevel, LevelOf(m, k));
  m.MaxLevel = maxLevel;
  if (n < 1) return;

  if (m.TreeTexts().size() <= static_cast<size_t>(n) || m.ItemTexts().size() <= static_cast<size_t>(n))
    m.SizeTextTables(n);
  auto& items = m.ItemTexts();
  auto& tree = m.TreeTexts();
  // nearestLevel[j]: the level of the first later item of level j or less
  // (0 when there is none).
  std::array<int32_t, kMaxOutlineLevels + 1> nearestLevel{};
  for (int32_t k = n; k >= 2; --k) {
    const int32_t level = LevelOf(m, k);
    std::string& text = tree[k];
    text.clear();
    text.reserve(kMarkBytes * static_cast<size_t>(level) + items[k].size());
    for (int32_t j = 1; j < level; ++j) text.append(nearestLevel[j] == j ? kTreeGoesOn : kTreeEnded, kMarkBytes);
    text.append(nearestLevel[level] == level ? kTreeSibling : kTreeLast, kMarkBytes);
    text.append(items[k]);
    for (int32_t j = level; j <= kMaxOutlineLevels; ++j) nearestLevel[j] = level;
  }
  const int32_t firstLevel = LevelOf(m, 1);
  std::string& first = tree[1];
  first.clear();
  for (int32_t j = 1; j < firstLevel; ++j) first.append(kTreeGoesOn, kMarkBytes);
  first.append(kTreeFirst, kMarkBytes);
  first.append(items[1]);
}

}  // namespace kivra
