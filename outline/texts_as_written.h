// The outline's texts in UTF-8 for what the program prints, shows and
// copies. A UTF-8 document's headings come out as the document wrote them
// (several characters share one CP932 code, and some have none, so its CP932
// text cannot give them back); a CP932 document's are converted.
#pragma once

#include <string>

#include "outline/outline_model.h"

namespace kivra {

// Item k's text of table `table` (0: ItemTexts, 1: TreeTexts, whose prefix
// is the program's own and converted), appended to `out`.
void AppendTextAsWritten(const OutlineModel& m, int table, int k, std::string& out);
std::string TextAsWritten(const OutlineModel& m, int table, int k);

}  // namespace kivra
