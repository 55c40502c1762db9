/*
 * Records during one pass which lines matched which outline level, then turns the records into the
 * model's code table and heading texts. All AddLine calls come before WriteCodes, and WriteTexts
 * follows once the model's codes and item count are set, since it works from those. Codes are held
 * by line for when all of them fit, and by level for when the table's limit cuts them.
 */
#include "outline/code_collector.h"

#include <algorithm>

#include "grep/line_blocks.h"
#include "jString/codec.h"

namespace kivra {

CodeCollector::CodeCollector(int levels, std::function<std::string_view(std::string_view)> headingPart)
    : lines_(std::clamp(levels, 0, kMaxOutlineLevels)), headingPart_(std::move(headingPart)) {}

void CodeCollector::AddLine(int32_t lineNo, uint32_t mask, std::string_view line) {
  if (lineNo > kMaxCodeLine) {
    lineBeyondRange_ = true;
    return;
  }
  if (lineNo < 1) return;
  bool copied = false;
  const size_t at = texts_.size();
  const std::string_view text = headingPart_ ? headingPart_(line) : line;
  for (size_t level = 0; level < lines_.size(); ++level) {
    if ((mask >> level & 1u) == 0) continue;
    // Counted before the room check, so a match that finds its list full still makes Overflowed()
    // true. WriteCodes then ignores codesByLine_, which lacks that match.
    ++found_;
    if (lines_[level].size() < kPerLevelRoom) {
      // A line that matches several levels is stored once, and its entries share the same offset.
      if (!copied) texts_.append(text);
      copied = true;
      lines_[level].push_back({lineNo, at, text.size()});
      codesByLine_.push_back(MakeOutlineCode(lineNo, static_cast<int32_t>(level) + 1));
    }
  }
}

int32_t CodeCollector::WriteCodes(OutlineModel& m, int32_t fixedEntry) const {
  auto& codes = m.OutlineCodes;
  if (codes.size() < static_cast<size_t>(kOutlineTableSize)) codes.resize(kOutlineTableSize, 0);
  if (!Overflowed()) {
    // Lines arrived in order and a line's levels ascend, so the codes are in
    // order already; the FixedEntry goes to its place among them.
    const auto place = std::lower_bound(codesByLine_.begin(), codesByLine_.end(), fixedEntry);
    // Slot 0 is left alone because items are numbered from 1.
    auto out = std::copy(codesByLine_.begin(), place, codes.begin() + 1);
    *out++ = fixedEntry;
    std::copy(place, codesByLine_.end(), out);
    return static_cast<int32_t>(codesByLine_.size()) + 1;
  }
  int32_t count = 1;
  codes[1] = fixedEntry;
  for (size_t level = 0; level < lines_.size(); ++level) {
    for (const Kept& kept : lines_[level]) {
      if (count == kMaxCollectedCodes) return count;
      codes[++count] = MakeOutlineCode(kept.lineNo, static_cast<int32_t>(level) + 1);
    }
  }
  return count;
}

int32_t CodeCollector::WriteTexts(OutlineModel& m, const Document& doc, int32_t lineCount) {
  const int32_t count = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  m.SizeTextTables(count);
  auto& texts = m.ItemTexts();
  // Items ascend by line, so each level's list is walked once.
  std::vector<size_t> next(lines_.size(), 0);
  const bool utf8 = doc.encoding() == Document::Encoding::kUtf8;
  auto& originals = m.Utf8ItemTexts;
  originals.clear();
  if (utf8) originals.resize(static_cast<size_t>(count) + 1);
  const auto keep = [&](int32_t k, std::string&& line) {
    if (utf8) {
      texts[k] = Utf8ToCp932(line);
      originals[static_cast<size_t>(k)] = std::move(line);
    } else {
      texts[k] = std::move(line);
    }
  };
  int32_t lastLine = 0;
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t line = m.OutlineCodes[k] / 10;
    const int32_t level = m.OutlineCodes[k] % 10 - 1;
    // Set before the range check, so an item beyond the document makes the result lineCount.
    lastLine = line;
    if (line > lineCount) {
      texts[k].clear();
      continue;
    }
    bool found = false;
    if (level >= 0 && static_cast<size_t>(level) < lines_.size()) {
      const auto& lines = lines_[level];
      // A reference, so the position carries over to the next item. It stays on a matched entry,
      // so a repeated code finds the same text again.
      size_t& i = next[level];
      while (i < lines.size() && lines[i].lineNo < line) ++i;
      if (i < lines.size() && lines[i].lineNo == line) {
        keep(k, texts_.substr(lines[i].textAt, lines[i].length));
        found = true;
      }
    }
    // Only the FixedEntry's line may have matched no level: read up to it.
    if (!found) {
      std::string text;
      // The walk ends once the wanted line is read; text stays empty if that line never comes.
      WalkLines(doc, [&](int32_t n, std::string_view read) {
        if (n == line) text = doc.HeadingPart(read);
        return n < line;
      });
      keep(k, std::move(text));
    }
  }
  return std::min(lastLine, lineCount);
}

}  // namespace kivra
