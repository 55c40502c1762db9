// The outline built by the last Start. One instance for the whole program;
// where the document came from is RunState, how it is shown is the view's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kivra {

inline constexpr int kOutlineTableSize = 50001;  // indices 0..50000
inline constexpr int kMaxCollectedCodes = 49999;  // room for the end marker
// The deepest line a code can name with every level without overflowing.
inline constexpr int32_t kMaxCodeLine = 214748363;
inline constexpr int kMaxOutlineLevels = 9;

// code = line * 10 + level
constexpr int32_t MakeOutlineCode(int32_t line, int32_t level) { return line * 10 + level; }

struct OutlineModel {
  int32_t CurrentGrepLevel = 0;
  std::vector<int32_t> OutlineCodes = std::vector<int32_t>(kOutlineTableSize, 0);
  int32_t MatchCount = 0;
  int32_t OutlineItemCount = 0;
  // Row 0 holds ItemTexts, row 1 TreeTexts; entry k belongs to item k. The
  // extraction sizes both to its items (SizeTextTables): a full table of
  // empty strings, made up front, cost a short run more than its search.
  std::array<std::vector<std::string>, 2> TextTable;
  // Item k's heading as a UTF-8 document wrote it. Several characters share
  // one CP932 code (〜 and ～, − and －...), so the CP932 text cannot give it
  // back. Empty for a CP932 document.
  std::vector<std::string> Utf8ItemTexts;
  int32_t MaxLevel = 0;
  int32_t FixedLineNumber = 0;

  std::vector<std::string>& ItemTexts() { return TextTable[0]; }
  std::vector<std::string>& TreeTexts() { return TextTable[1]; }
  const std::vector<std::string>& ItemTexts() const { return TextTable[0]; }
  const std::vector<std::string>& TreeTexts() const { return TextTable[1]; }
  int32_t ItemLevel(int k) const { return OutlineCodes[k] % 10; }

  // Gives both text tables entries 0..items (within the table's size);
  // entries beyond go.
  void SizeTextTables(int32_t items) {
    const auto size = static_cast<size_t>(std::clamp(items, 0, kOutlineTableSize - 1)) + 1;
    for (auto& table : TextTable) table.resize(size);
  }
};

}  // namespace kivra
