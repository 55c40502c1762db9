// How the outline is shown, apart from what it is: the deepest level that
// has rows and which of the two text tables the rows show.
#pragma once

#include <cstdint>

namespace kivra {

struct OutlineDisplay {
  bool TreeDiagramFlag = false;  // the rows show the tree texts
  int32_t ShownLevel = 0;        // items of this level or above are rows
  // The text table the rows show: 0 plain texts, 1 tree texts.
  int TextTableSelector() const { return TreeDiagramFlag ? 1 : 0; }
};

}  // namespace kivra
