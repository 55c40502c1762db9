/*
 * Numbers the lines a LineSplitter yields, from 1; a failed Next leaves the count alone.
 */
#include "grep/document_lines.h"

namespace kivra {

DocumentLines::DocumentLines(std::string_view document) : splitter_(document) {}

bool DocumentLines::Next(std::string_view& line) {
  if (!splitter_.Next(line)) return false;
  ++lineNo_;
  return true;
}

}  // namespace kivra
