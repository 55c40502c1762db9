// The level-filtered outline list: which items are rows, the mappings between
// rows and items, and the level and tree-diagram buttons.
//
// The view keeps the item of every row as it fills the list, so rows and
// items map to each other by that table, whatever their texts. How the
// outline is shown (level, tree) is the view's own state; it writes nothing
// into the outline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "outline/outline_model.h"
#include "outline/shown_rows.h"
#include "view/outline_display.h"
#include "view/list_box.h"

namespace kivra {

class OutlineView {
 public:
  OutlineView(const OutlineModel& model, IListBox& list, IOutlineControls& controls,
              IUserMessages& messages);

  // Refills the list and its labels. `anchor` is the item brought to the top
  // row when the number of rows changes; 0 or less means the top.
  void ShowOutlineList(int anchor);
  // Shows a newly built outline from its top, at the shown level but never
  // deeper than the outline's deepest level.
  void ShowNewOutline();
  // The item (1-based) shown in a row; reports a broken mapping and gives 1.
  int RowToItem(int row);
  // The row (0-based) showing an item; reports a broken mapping and gives 0.
  int ItemToRow(int item);

  void btnLeftClick();
  void btnRightClick();
  void btnEdazuClick();

  // Empties the list before a new outline is built.
  void ClearList();

  // The shown level and the tree toggle; a Start sets them from the style.
  OutlineDisplay& Display() { return display_; }
  const OutlineDisplay& Display() const { return display_; }
  // The rows as last filled, with their items.
  ShownRows Rows() const { return ShownRows(m_, rowItems_, listTree_); }

 private:
  int AnchorRow() const;

  const OutlineModel& m_;
  IListBox& list_;
  IOutlineControls& controls_;
  IUserMessages& messages_;
  OutlineDisplay display_;
  // The item of every row, in row order (so ascending), and whether the rows
  // show the tree texts.
  std::vector<int32_t> rowItems_;
  bool listTree_ = false;
};

}  // namespace kivra
