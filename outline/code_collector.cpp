#include "outline/code_collector.h"

#include <algorithm>

namespace kivra {

CodeCollector::CodeCollector(int levels) : lines_(std::clamp(levels, 0, kMaxOutlineLevels)) {}

void CodeCollector::AddLine(int32_t lineNo, uint32_t mask) {
  if (lineNo > kMaxCodeLine) {
    lineBeyondRange_ = true;
    return;
  }
  if (lineNo < 1) return;
  for (size_t level = 0; level < lines_.size(); ++level) {
    if ((mask >> level & 1u) == 0) continue;
    ++found_;
    if (lines_[level].size() < kPerLevelRoom) lines_[level].push_back(lineNo);
  }
}

int32_t CodeCollector::WriteCodes(OutlineModel& m, int32_t fixedEntry) const {
  auto& codes = m.OutlineCodes;
  if (codes.size() < static_cast<size_t>(kOutlineTableSize)) codes.resize(kOutlineTableSize, 0);
  int32_t count = 1;
  codes[1] = fixedEntry;
  for (size_t level = 0; level < lines_.size(); ++level) {
    for (int32_t line : lines_[level]) {
      if (count == kMaxCollectedCodes) return count;
      codes[++count] = MakeOutlineCode(line, static_cast<int32_t>(level) + 1);
    }
  }
  return count;
}

}  // namespace kivra
