/*
 * Joins the converted CP932 prefix to the heading kept in Utf8ItemTexts, or converts the whole
 * CP932 text when the two cannot be matched.
 */
#include "outline/texts_as_written.h"

#include "jString/codec.h"

namespace kivra {

void AppendTextAsWritten(const OutlineModel& m, int table, int k, std::string& out) {
  const std::string& cp932 = m.TextTable[table][k];
  const auto& originals = m.Utf8ItemTexts;
  if (k < 0 || static_cast<size_t>(k) >= originals.size()) {
    AppendCp932AsUtf8(cp932, out);
    return;
  }
  // A tree text is its prefix followed by the item's text, nothing between.
  const std::string& item = m.ItemTexts()[k];
  // Size is tested first because the subtraction would wrap for a shorter text.
  if (cp932.size() < item.size() || cp932.compare(cp932.size() - item.size(), item.size(), item) != 0) {
    AppendCp932AsUtf8(cp932, out);
    return;
  }
  // A 10-byte tree text ending in a 6-byte item converts only 4 bytes; table 0 leaves none.
  AppendCp932AsUtf8(std::string_view(cp932).substr(0, cp932.size() - item.size()), out);
  out += originals[static_cast<size_t>(k)];
}

std::string TextAsWritten(const OutlineModel& m, int table, int k) {
  std::string out;
  AppendTextAsWritten(m, table, k, out);
  return out;
}

}  // namespace kivra
