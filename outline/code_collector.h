// Gathers the lines each level's command matched in one pass over the
// document and hands them out as the codes a level-by-level search appends:
// the FixedEntry, then every line of level 1, then of level 2... When they
// all fit in the table they go in line order instead, which is the order the
// sort would give them (the same codes either way); when they do not, the
// table's limit cuts them in append order, as that search would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "outline/document.h"
#include "outline/outline_model.h"

namespace kivra {

class CodeCollector {
 public:
  // headingPart: what of a line is kept as its heading (Document::HeadingPart);
  // none keeps lines whole.
  explicit CodeCollector(int levels,
                         std::function<std::string_view(std::string_view)> headingPart = {});

  // Lines arrive in increasing order; bit i of mask is level i + 1. A copy
  // of the line's heading part is kept for WriteTexts (a document read from
  // a file reuses its buffer).
  void AddLine(int32_t lineNo, uint32_t mask, std::string_view line = {});

  // Writes the FixedEntry and the collected codes to OutlineCodes[1..] and
  // returns their count (MatchCount), at most kMaxCollectedCodes.
  int32_t WriteCodes(OutlineModel& m, int32_t fixedEntry) const;

  // The heading texts of the merged items (OutlineCodes[1..OutlineItemCount])
  // from the lines kept during the pass, which is what ReadHeadingTexts would
  // read from `doc` afterwards: each item's line in CP932, and an empty text
  // for an item beyond the document's `lineCount` lines. Returns the number of
  // the last line ReadHeadingTexts would have read.
  // The kept texts move to the model, so this is done once.
  int32_t WriteTexts(OutlineModel& m, const Document& doc, int32_t lineCount);

  // More codes were found than the table holds; the later ones in append
  // order were left out.
  bool Overflowed() const { return found_ + 1 > kMaxCollectedCodes; }
  // A match lay beyond the last line a code can name, and was left out.
  bool LineBeyondCodeRange() const { return lineBeyondRange_; }

 private:
  // No level can contribute more than the table's room after the FixedEntry,
  // so each list is bounded whatever the document.
  static constexpr size_t kPerLevelRoom = kMaxCollectedCodes - 1;
  struct Kept {
    int32_t lineNo;
    size_t textAt;  // in texts_
    size_t length;
  };
  std::vector<std::vector<Kept>> lines_;  // per level, capped at kPerLevelRoom
  std::vector<int32_t> codesByLine_;      // every kept line's codes, ascending
  // Every kept line's text, once, one after the other: one block rather
  // than a string each.
  std::string texts_;
  std::function<std::string_view(std::string_view)> headingPart_;
  int64_t found_ = 0;                        // every match, kept or not
  bool lineBeyondRange_ = false;
};

}  // namespace kivra
