// ReadHeadingTexts: the text of every item's line, read with the same line
// rule the grep numbers lines by, and only up to the last heading.
#include "grep/line_blocks.h"
#include "outline/extraction.h"

#include <algorithm>

namespace kivra {

int32_t ReadHeadingTexts(OutlineModel& m, const Document& doc) {
  const int32_t count = std::clamp<int32_t>(m.OutlineItemCount, 0, kMaxCollectedCodes);
  m.SizeTextTables(count);
  auto& texts = m.ItemTexts();
  // A UTF-8 document's headings are kept as written too.
  auto& originals = m.Utf8ItemTexts;
  originals.clear();
  const bool utf8 = doc.encoding() == Document::Encoding::kUtf8;
  if (utf8) originals.resize(static_cast<size_t>(count) + 1);
  int32_t k = 1;
  int32_t wanted = m.OutlineCodes[1] / 10;
  const int32_t n = k > count ? 0 : WalkLines(doc, [&](int32_t lineNo, std::string_view line) {
    if (lineNo == wanted) {
      const std::string_view heading = doc.HeadingPart(line);
      texts[k] = doc.ToCp932(heading);
      if (utf8) originals[static_cast<size_t>(k)] = heading;
      ++k;
      wanted = m.OutlineCodes[k] / 10;
    }
    return k <= count;
  });
  // Items whose line was never reached (only a FixedEntry beyond the end, in
  // practice) must not keep a text from an earlier outline.
  for (; k <= count; ++k) texts[k].clear();
  return n;
}

int32_t ReadHeadingTexts(OutlineModel& m, const std::string& cp932Document) {
  return ReadHeadingTexts(m, Document::ViewCp932(cp932Document));
}

}  // namespace kivra
