// The level-filtered outline list: which items are rows, the mappings between
// rows and items, and the level and tree-diagram buttons.
//
// Rows hold only text, so rows and items are matched by their text and the
// number of equal texts before them. Only the items that the rows were built
// from (level at most the level of the last refill) are counted, so a hidden
// item with the same text never takes the place of a shown one.
#pragma once

#include <string>

#include "common/user_messages.h"
#include "outline/outline_model.h"
#include "view/list_box.h"

namespace kivra {

class OutlineView {
 public:
  OutlineView(OutlineModel& model, IListBox& list, IOutlineControls& controls,
              IUserMessages& messages);

  // Refills the list and its labels. `anchor` is the item brought to the top
  // row when the number of rows changes; 0 or less means the top.
  void ShowOutlineList(int anchor);
  // The item (1-based) shown in a row; reports a broken mapping and gives 1.
  int RowToItem(int row);
  // The row (0-based) showing an item; reports a broken mapping and gives 0.
  int ItemToRow(int item);

  void btnLeftClick();
  void btnRightClick();
  void btnEdazuClick();

  // Empties the list before a new outline is built.
  void ClearList();

 private:
  bool InList(int k) const;
  const std::string& ListText(int k) const;
  int AnchorRow() const;

  OutlineModel& m_;
  IListBox& list_;
  IOutlineControls& controls_;
  IUserMessages& messages_;
  // What the current rows were built from.
  int listLevel_ = 0;
  int listTable_ = 0;
};

}  // namespace kivra
