/*
 * Checks the two steps that turn collected codes into the list of items: an in-place comb sort
 * over slots 1 to n, and a merge that leaves one code per line with its smallest level and puts -1
 * behind the last. Codes are line times 10 plus level, so sorting by value also puts the smallest
 * level of a line first. Fixed cases pin down the rules, and random collections are compared with
 * a simple merge kept here as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "outline/comb_sort.h"
#include "outline/extraction.h"

namespace kivra {
namespace {

// The next gap is the current one divided by 1.3 and cut to a whole number, so 100 gives 76.
// Results of 9 and 10 become 11, and 1 stays 1, because 1 / 1.3 would be cut to 0.
TEST(CombGap, ShrinksByThirtyPercentAndNeverUsesNineOrTen) {
  struct Case { double gap, next; };
  const Case cases[] = {
      {100, 76}, {14, 11},  // 14 / 1.3 = 10.77 -> 10 -> 11
      {13, 11},             // exactly 10 -> 11
      {12, 11},             // 9.23 -> 9 -> 11
      {11, 8}, {8, 6}, {4, 3}, {3, 2}, {2, 1}, {1, 1}, {26, 20}, {50000, 38461},
  };
  for (const auto& c : cases) EXPECT_EQ(NextCombGap(c.gap), c.next) << "gap " << c.gap;
}

TEST(CombSort, SortsAscendingWithSignedComparison) {
  std::mt19937 rng(7);
  for (int n : {1, 2, 3, 9, 10, 11, 12, 13, 14, 100, 1000, 49999}) {
    std::vector<int32_t> codes(n + 2, 12345);  // guards around the range
    // Negative values are included because an unsigned comparison would sort them behind the
    // positive ones.
    std::uniform_int_distribution<int32_t> any(-50, 2000000);
    for (int i = 1; i <= n; ++i) codes[i] = any(rng);
    std::vector<int32_t> expected(codes.begin() + 1, codes.begin() + 1 + n);
    std::sort(expected.begin(), expected.end());
    CombSortCodes(codes.data(), 1, n);
    EXPECT_EQ(std::vector<int32_t>(codes.begin() + 1, codes.begin() + 1 + n), expected) << n;
    EXPECT_EQ(codes[0], 12345);
    EXPECT_EQ(codes[n + 1], 12345);
  }
}

// A line-by-line transcription of the merge as first written: from the back,
// each code that shares its line with the one before hands over the smaller
// level and is removed by shifting the tail down.
int32_t ReferenceMerge(std::vector<int32_t>& codes, int32_t n) {
  // Expects sorted codes with 0 in slot 0. From 11, 13, 23, -1 the step at i = 2 drops 13 and
  // shifts 23 and -1 down, leaving two items.
  codes[n + 1] = -1;
  int32_t last = n + 1;
  // Going backwards, a shift moves just the slots that were already compared.
  for (int32_t i = n; i >= 1; --i) {
    if (codes[i] / 10 == codes[i - 1] / 10) {
      if (codes[i] % 10 < codes[i - 1] % 10) codes[i - 1] = codes[i];
      for (int32_t j = i; j < last; ++j) codes[j] = codes[j + 1];
      --last;
    }
  }
  return last - 1;
}

OutlineModel ModelWithCodes(const std::vector<int32_t>& codes) {
  OutlineModel m;
  std::copy(codes.begin(), codes.end(), m.OutlineCodes.begin() + 1);
  return m;
}

void SetCodes(OutlineModel& m, const std::vector<int32_t>& codes) {
  // The model is reused over the random rounds, so codes of a longer earlier round have to be
  // cleared before the copy.
  std::fill(m.OutlineCodes.begin(), m.OutlineCodes.end(), 0);
  std::copy(codes.begin(), codes.end(), m.OutlineCodes.begin() + 1);
}

std::vector<int32_t> Items(const OutlineModel& m) {
  return {m.OutlineCodes.begin() + 1, m.OutlineCodes.begin() + 1 + m.OutlineItemCount};
}

TEST(SortAndMerge, OneCodePerLineWithItsSmallestLevel) {
  struct Case {
    const char* what;
    std::vector<int32_t> collected;  // in append order: FixedEntry first
    std::vector<int32_t> items;
  };
  const Case cases[] = {
      {"fixed entry alone", {11}, {11}},
      {"fixed line also matched at level 3", {11, 23, 13, 53}, {11, 23, 53}},
      {"line matched by levels 2 and 4", {11, 52, 74, 54}, {11, 52, 74}},
      {"deeper headings above shallower ones", {11, 401, 901, 102, 202, 503}, {11, 102, 202, 401, 503, 901}},
      {"every level on one line", {11, 79, 78, 77, 76, 75, 74, 73, 72, 71}, {11, 71}},
      {"fixed entry beyond the matches sorts last", {10001, 31, 52}, {31, 52, 10001}},
  };
  for (const auto& c : cases) {
    OutlineModel m = ModelWithCodes(c.collected);
    SortAndMergeCodes(m, static_cast<int32_t>(c.collected.size()));
    EXPECT_EQ(Items(m), c.items) << c.what;
    EXPECT_EQ(m.OutlineCodes[m.OutlineItemCount + 1], -1) << c.what;
    EXPECT_EQ(m.OutlineCodes[0], 0) << c.what;
  }
}

TEST(SortAndMerge, AgreesWithTheShiftingMergeOnRandomCollections) {
  std::mt19937 rng(42);
  OutlineModel m;
  std::vector<int32_t> ref(kOutlineTableSize);
  for (int round = 0; round < 300; ++round) {
    const int32_t n = std::uniform_int_distribution<int32_t>(1, round < 250 ? 60 : 5000)(rng);
    // Between 1 and 2n lines: a low draw puts many codes on one line, a high one spreads them out.
    const int32_t lines = std::uniform_int_distribution<int32_t>(1, 2 * n)(rng);
    std::uniform_int_distribution<int32_t> line(1, lines), level(1, 9);
    std::vector<int32_t> collected(n);
    for (auto& c : collected) c = line(rng) * 10 + level(rng);

    SetCodes(m, collected);
    SortAndMergeCodes(m, n);

    std::fill(ref.begin(), ref.end(), 0);
    std::copy(collected.begin(), collected.end(), ref.begin() + 1);
    std::sort(ref.begin() + 1, ref.begin() + 1 + n);
    const int32_t refCount = ReferenceMerge(ref, n);

    ASSERT_EQ(m.OutlineItemCount, refCount) << "round " << round;
    // The two extra slots are slot 0 and the -1 marker, so both are compared along with the items.
    ASSERT_TRUE(std::equal(ref.begin(), ref.begin() + refCount + 2, m.OutlineCodes.begin()))
        << "round " << round;
  }
}

TEST(SortAndMerge, FullTableKeepsTheEndMarkerInside) {
  OutlineModel m;
  std::vector<int32_t> collected;
  // Lines run downwards and differ from one another, so the sort has work to do and the merge
  // removes nothing; the level part, 1 + i % 9, stays within 1 to 9.
  for (int32_t i = kMaxCollectedCodes; i >= 1; --i) collected.push_back(i * 10 + 1 + i % 9);
  m = ModelWithCodes(collected);
  SortAndMergeCodes(m, kMaxCollectedCodes);
  EXPECT_EQ(m.OutlineItemCount, kMaxCollectedCodes);
  EXPECT_EQ(m.OutlineCodes[kMaxCollectedCodes + 1], -1);
  EXPECT_TRUE(std::is_sorted(m.OutlineCodes.begin() + 1, m.OutlineCodes.begin() + 1 + kMaxCollectedCodes));
  // A count beyond the table is held to it rather than writing past the end.
  SortAndMergeCodes(m, kOutlineTableSize + 10);
  EXPECT_EQ(m.OutlineItemCount, kMaxCollectedCodes);
  EXPECT_EQ(m.OutlineCodes.size(), static_cast<size_t>(kOutlineTableSize));
}

}  // namespace
}  // namespace kivra
