// How a document is cut into lines, shared by the grep component and the
// reading of heading texts so both number lines the same way: a line ends at
// CR LF, at a lone CR or at a lone LF; a byte 0x1A ends the document; the
// last line needs no line end, and an empty remainder after the last line end
// is no line.
#pragma once

#include <cstdint>
#include <string_view>

#include "grep/line_splitter.h"

namespace kivra {

class DocumentLines {
 public:
  explicit DocumentLines(std::string_view document);
  // Gives the next line without its line end; false at the end.
  bool Next(std::string_view& line);
  int32_t LineNo() const { return lineNo_; }  // number of the line last given

 private:
  LineSplitter splitter_;
  int32_t lineNo_ = 0;
};

}  // namespace kivra
