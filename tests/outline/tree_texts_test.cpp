/*
 * Checks the box-drawing prefix that BuildTreeTexts puts before each heading text, one column per
 * level, and the deepest level it stores in MaxLevel. The models are built by hand from lists of
 * levels, with no document read. Fixed examples show the expected shapes, random outlines are
 * compared with the prefix rule written as a forward scan, and a last test looks at the tree with
 * deeper levels hidden.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "outline/extraction.h"

namespace kivra {
namespace {

// The five prefix characters written readably in the tests, and their CP932
// bytes.
std::string Cp932Prefix(const std::string& utf8) {
  static const std::pair<std::string, std::string> table[] = {
      {"┏", "\x84\xAC"}, {"┃", "\x84\xAB"}, {"┣", "\x84\xB0"},
      {"┗", "\x84\xAF"}, {"　", "\x81\x40"}};
  std::string out;
  // The loop head has no step because the advance differs: a table character takes its whole UTF-8
  // length, another byte just one.
  for (size_t i = 0; i < utf8.size();) {
    bool matched = false;
    for (const auto& [u, c] : table) {
      if (utf8.compare(i, u.size(), u) == 0) {
        out += c;
        i += u.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += utf8[i++];  // ASCII heading text
  }
  return out;
}

void SetLevels(OutlineModel& m, const std::vector<int>& levels, const std::vector<std::string>& texts = {}) {
  m.OutlineItemCount = static_cast<int32_t>(levels.size());
  m.SizeTextTables(m.OutlineItemCount);
  for (size_t k = 1; k <= levels.size(); ++k) {
    // Levels {1, 2} become codes 31 and 62: the lines are three apart, so line numbers and item
    // numbers can't be mistaken for each other.
    m.OutlineCodes[k] = static_cast<int32_t>(k * 3) * 10 + levels[k - 1];
    // Written even when empty, since a reused model may hold texts of an earlier outline.
    m.ItemTexts()[k] = texts.empty() ? "" : texts[k - 1];
  }
  m.OutlineCodes[levels.size() + 1] = -1;
}

OutlineModel ModelWithLevels(const std::vector<int>& levels, const std::vector<std::string>& texts = {}) {
  OutlineModel m;
  SetLevels(m, levels, texts);
  return m;
}

std::vector<std::string> TreeTexts(const OutlineModel& m) {
  return {m.TreeTexts().begin() + 1, m.TreeTexts().begin() + 1 + m.OutlineItemCount};
}

std::vector<std::string> Cp932(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const auto& s : utf8) out.push_back(Cp932Prefix(s));
  return out;
}

TEST(TreeTexts, WorkedExamples) {
  struct Case { std::vector<int> levels; std::vector<std::string> prefixes; };
  // In {1, 3, 2} the middle item has a blank in column 1, as no level 1 follows, a bar in column 2
  // for the coming level-2 item, and a corner of its own. That no level-2 item stands above it
  // makes no difference, because these columns depend on later items.
  const Case cases[] = {
      {{1, 1, 1}, {"┏", "┣", "┗"}},
      {{1, 2, 3, 2, 1}, {"┏", "┃┣", "┃┃┗", "┃┗", "┗"}},
      {{1, 2, 2, 1, 2, 3, 3, 2}, {"┏", "┃┣", "┃┗", "┗", "　┣", "　┃┣", "　┃┗", "　┗"}},
      {{1, 3, 2}, {"┏", "　┃┗", "　┗"}},
      {{1, 2, 3, 1, 3}, {"┏", "┃┗", "┃　┗", "┗", "　　┗"}},
      {{2, 1, 2}, {"┃┏", "┗", "　┗"}},
      {{1}, {"┏"}},
  };
  for (const auto& c : cases) {
    OutlineModel m = ModelWithLevels(c.levels);
    BuildTreeTexts(m);
    EXPECT_EQ(TreeTexts(m), Cp932(c.prefixes)) << "levels starting " << c.levels[0] << " count " << c.levels.size();
  }
}

TEST(TreeTexts, PrefixStandsRightBeforeTheHeadingText) {
  OutlineModel m = ModelWithLevels({1, 2, 2, 1, 2, 3, 3, 2},
                                   {"Report", "Aims", "Scope", "Results", "Data", "Sources", "Cleaning", "Summary"});
  BuildTreeTexts(m);
  EXPECT_EQ(TreeTexts(m), Cp932({"┏Report", "┃┣Aims", "┃┗Scope", "┗Results", "　┣Data", "　┃┣Sources",
                                 "　┃┗Cleaning", "　┗Summary"}));
  // The plain texts are left as they were.
  EXPECT_EQ(m.ItemTexts()[6], "Sources");
}

TEST(TreeTexts, MaxLevelIsTheDeepestPresent) {
  struct Case { std::vector<int> levels; int maxLevel; };
  const Case cases[] = {
      {{1, 3, 2}, 3},
      {{1, 1}, 1},
      {{1, 2}, 2},
      {{2, 7, 4}, 7},
  };
  for (const auto& c : cases) {
    OutlineModel m = ModelWithLevels(c.levels);
    m.MaxLevel = 9;  // what the extraction set before: the number of commands
    BuildTreeTexts(m);
    EXPECT_EQ(m.MaxLevel, c.maxLevel);
  }
}

// The prefix rule stated directly: column j of item k is "┃" when an item of
// level j follows before any shallower item, and the own column is "┣" when a
// sibling follows before any shallower item.
std::string RulePrefix(const std::vector<int>& levels, size_t k) {
  const int level = levels[k];
  auto continues = [&](int j) {
    for (size_t i = k + 1; i < levels.size(); ++i) {
      if (levels[i] == j) return true;
      // Deeper items in between are passed over; a shallower one closes the column.
      if (levels[i] < j) return false;
    }
    return false;
  };
  std::string p;
  // The first item has a rule of its own: bars in the outer columns and the opening character,
  // whatever follows. With {2, 1, 2} this gives ┃┏.
  if (k == 0) {
    for (int j = 1; j < level; ++j) p += "\x84\xAB";
    return p + "\x84\xAC";
  }
  for (int j = 1; j < level; ++j) p += continues(j) ? "\x84\xAB" : "\x81\x40";
  return p + (continues(level) ? "\x84\xB0" : "\x84\xAF");
}

TEST(TreeTexts, OnePassMatchesThePrefixRuleOnRandomOutlines) {
  std::mt19937 rng(3);
  // One model serves the 500 rounds, so a short outline can follow a longer one and leftovers
  // would show.
  OutlineModel m;
  for (int round = 0; round < 500; ++round) {
    const int n = std::uniform_int_distribution<int>(1, 40)(rng);
    const int deepest = std::uniform_int_distribution<int>(1, 9)(rng);
    std::uniform_int_distribution<int> level(1, deepest);
    std::vector<int> levels(n);
    for (auto& l : levels) l = level(rng);
    SetLevels(m, levels);
    BuildTreeTexts(m);
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(m.TreeTexts()[k + 1], RulePrefix(levels, k)) << "round " << round << " item " << k + 1;
      // The texts are empty and a prefix character is two bytes in CP932, so a level-3 item has 6
      // bytes.
      ASSERT_EQ(m.TreeTexts()[k + 1].size(), 2u * levels[k]);
    }
  }
}

TEST(TreeTexts, HidingDeeperLevelsLeavesNoDanglingBranch) {
  // Among the items of level <= s, every "┣" must have a later visible
  // sibling before the branch closes, whatever deeper items lie between.
  const std::vector<int> levels = {1, 2, 3, 3, 2, 4, 1, 3, 2, 2};
  OutlineModel m = ModelWithLevels(levels);
  BuildTreeTexts(m);
  for (int shown = 1; shown <= 4; ++shown) {
    std::vector<int> visible;
    for (size_t k = 0; k < levels.size(); ++k)
      if (levels[k] <= shown) visible.push_back(static_cast<int>(k));
    for (size_t v = 0; v < visible.size(); ++v) {
      const int k = visible[v];
      const std::string& t = m.TreeTexts()[k + 1];
      // With empty texts the last two bytes are the item's own column, and items that don't branch
      // there need no sibling.
      if (t.compare(t.size() - 2, 2, "\x84\xB0") != 0) continue;
      bool sibling = false;
      // The walk ends at the first shallower visible item, which closes the branch. With two
      // levels shown, item 2 passes because item 5 follows it once items 3 and 4 are hidden.
      for (size_t w = v + 1; w < visible.size() && levels[visible[w]] >= levels[k]; ++w)
        sibling |= levels[visible[w]] == levels[k];
      EXPECT_TRUE(sibling) << "item " << k + 1 << " at shown level " << shown;
    }
  }
}

}  // namespace
}  // namespace kivra
