// ReadHeadingTexts: the text of every item's line, read with the same line
// rule the grep numbers lines by, and only up to the last heading.
#include "grep/document_lines.h"
#include "outline/extraction.h"

#include <algorithm>

namespace kivra {

int32_t ReadHeadingTexts(OutlineModel& m, const std::string& cp932Document) {
  const int32_t count = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  m.SizeTextTables(count);
  auto& texts = m.ItemTexts();
  DocumentLines lines(cp932Document);
  std::string_view line;
  int32_t n = 0;
  int32_t k = 1;
  int32_t wanted = m.OutlineCodes[1] / 10;
  while (k <= count && lines.Next(line)) {
    n = lines.LineNo();
    if (n == wanted) {
      texts[k].assign(line.data(), line.size());
      ++k;
      wanted = m.OutlineCodes[k] / 10;
    }
  }
  // Items whose line was never reached (only a FixedEntry beyond the end, in
  // practice) must not keep a text from an earlier outline.
  for (; k <= count; ++k) texts[k].clear();
  return n;
}

}  // namespace kivra
