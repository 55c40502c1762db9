// ReadHeadingTexts: the text of every item's line, read with the same line
// rule the grep numbers lines by, and only up to the last heading.
#include "grep/line_blocks.h"
#include "grep/line_splitter.h"
#include "outline/extraction.h"

#include <algorithm>

namespace kivra {

int32_t ReadHeadingTexts(OutlineModel& m, const Document& doc) {
  const int32_t count = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  m.SizeTextTables(count);
  auto& texts = m.ItemTexts();
  int32_t n = 0;
  int32_t k = 1;
  int32_t wanted = m.OutlineCodes[1] / 10;
  LineBlocks blocks(doc, 0, doc.Size());
  std::string_view block;
  uint64_t offset = 0;
  bool documentEnded = false;
  while (k <= count && !documentEnded && blocks.Next(block, offset)) {
    // Blocks hold whole lines; a 0x1A ends the document within its block.
    LineSplitter lines(block);
    std::string_view line;
    while (k <= count && lines.Next(line)) {
      ++n;
      if (n == wanted) {
        texts[k] = doc.ToCp932(line);
        ++k;
        wanted = m.OutlineCodes[k] / 10;
      }
    }
    documentEnded = k <= count && lines.Position() < block.data() + block.size();
  }
  // Items whose line was never reached (only a FixedEntry beyond the end, in
  // practice) must not keep a text from an earlier outline.
  for (; k <= count; ++k) texts[k].clear();
  return n;
}

int32_t ReadHeadingTexts(OutlineModel& m, const std::string& cp932Document) {
  return ReadHeadingTexts(m, Document::ViewCp932(cp932Document));
}

}  // namespace kivra
