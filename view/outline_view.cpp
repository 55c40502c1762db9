#include "view/outline_view.h"

#include <algorithm>
#include <vector>

#include "config/messages.h"
#include "jString/codec.h"
#include "outline/texts_as_written.h"

namespace kivra {

namespace {
const std::string& RowMappingBroken() { return Message(Msg::kDataBroken); }
const std::string& ItemMappingBroken() { return Message(Msg::kDataOrListBroken); }
const std::string& NothingAtLevel() { return Message(Msg::kNothingAtThisLevel); }
}  // namespace

OutlineView::OutlineView(const OutlineModel& model, IListBox& list,
                         IOutlineControls& controls, IUserMessages& messages)
    : m_(model), list_(list), controls_(controls), messages_(messages) {}

void OutlineView::ClearList() {
  list_.SetRows({});
  rowItems_.clear();
}

void OutlineView::ShowOutlineList(int anchor) {
  const int shownLevel = display_.ShownLevel;
  const int table = display_.TextTableSelector();
  controls_.SetLeftEnabled(shownLevel != 1);
  controls_.SetRightEnabled(shownLevel != m_.MaxLevel);

  const int oldCount = list_.Count();
  const int oldTop = list_.TopIndex();
  const int oldSelected = list_.ItemIndex();
  std::string selectedText;
  int occurrence = 0;
  if (oldSelected >= 0 && oldSelected < oldCount) {
    selectedText = list_.Row(oldSelected);
    for (int r = 0; r <= oldSelected; ++r)
      if (list_.Row(r) == selectedText) ++occurrence;
  }

  controls_.SetLevelCaption(std::to_string(shownLevel) + "/" +
                            std::to_string(m_.MaxLevel));

  // Rows are CP932, which the search and the jump compare; a UTF-8
  // document's rows show its headings as written.
  const bool asWritten = !m_.Utf8ItemTexts.empty();
  std::vector<std::string> rows, shown;
  rowItems_.clear();
  for (int k = 1; k <= m_.OutlineItemCount; ++k) {
    if (m_.ItemLevel(k) > shownLevel) continue;
    rowItems_.push_back(k);
    rows.push_back(m_.TextTable[table][k]);
    if (asWritten) shown.push_back(TextAsWritten(m_, table, k));
  }
  const int newCount = static_cast<int>(rows.size());
  // A refill that would give the same rows (the search, a toggle back) keeps
  // the widget's rows: same result, without rebuilding tens of thousands.
  bool same = newCount == oldCount;
  for (int r = 0; same && r < newCount; ++r)
    same = list_.Row(r) == rows[static_cast<size_t>(r)] &&
           (!asWritten || list_.RowUtf8(r) == shown[static_cast<size_t>(r)]);
  if (!same) list_.SetRows(std::move(rows), std::move(shown));
  listTree_ = display_.TreeDiagramFlag;

  // The count leaves out the first row (the document's title line); an
  // empty list shows 0 rather than a negative count.
  controls_.SetCountCaption(std::to_string(std::max(0, newCount - 1)));

  if (newCount == oldCount) {
    list_.SetTopIndex(oldTop);
    list_.SetItemIndex(oldSelected);
    return;
  }
  list_.SetTopIndex(anchor <= 0 ? 0 : ItemToRow(anchor));
  if (occurrence > 0) {
    int seen = 0;
    for (int r = 0; r < newCount; ++r) {
      if (list_.Row(r) == selectedText && ++seen == occurrence) {
        list_.SetItemIndex(r);
        return;
      }
    }
  }
}

int OutlineView::RowToItem(int row) {
  if (row >= 0 && static_cast<size_t>(row) < rowItems_.size())
    return rowItems_[static_cast<size_t>(row)];
  messages_.ShowMessage(RowMappingBroken(), Topmost::Suspend);
  return 1;
}

int OutlineView::ItemToRow(int item) {
  const auto at = std::lower_bound(rowItems_.begin(), rowItems_.end(), item);
  if (at != rowItems_.end() && *at == item) return static_cast<int>(at - rowItems_.begin());
  messages_.ShowMessage(ItemMappingBroken(), Topmost::Suspend);
  return 0;
}

void OutlineView::ShowNewOutline() {
  display_.ShownLevel = std::min(display_.ShownLevel, m_.MaxLevel);
  ShowOutlineList(0);
}

// The selected row, or the top row when nothing is selected or the selection
// lies above the visible part.
int OutlineView::AnchorRow() const {
  const int selected = list_.ItemIndex();
  const int top = list_.TopIndex();
  return (selected < 0 || selected < top) ? top : selected;
}

void OutlineView::btnLeftClick() {
  // Without rows there is no anchor and nothing to hide.
  int& shownLevel = display_.ShownLevel;
  if (list_.Count() == 0 || shownLevel <= 1) return;
  shownLevel -= 1;
  if (shownLevel < m_.MaxLevel) controls_.SetRightEnabled(true);

  int n = RowToItem(AnchorRow());
  if (m_.ItemLevel(n) > shownLevel) {
    int found = 0;
    for (int k = n; k >= 1 && found == 0; --k)
      if (m_.ItemLevel(k) <= shownLevel) found = k;
    for (int k = n + 1; k <= m_.OutlineItemCount && found == 0; ++k)
      if (m_.ItemLevel(k) <= shownLevel) found = k;
    if (found != 0) {
      n = found;
      // The item is still a row of the current list (built one level
      // deeper): select it there so the refill keeps it selected.
      if (list_.ItemIndex() >= 0) list_.SetItemIndex(ItemToRow(n));
    } else {
      messages_.ShowMessage(NothingAtLevel(), Topmost::Suspend);
      n = 0;
    }
  }
  ShowOutlineList(n);
}

void OutlineView::btnRightClick() {
  if (m_.OutlineItemCount <= 0) return;  // no outline yet
  display_.ShownLevel = std::min(display_.ShownLevel + 1, m_.MaxLevel);
  // An empty list (nothing within the shown level) is filled from its top.
  ShowOutlineList(list_.Count() == 0 ? 0 : RowToItem(AnchorRow()));
}

void OutlineView::btnEdazuClick() {
  display_.TreeDiagramFlag = !display_.TreeDiagramFlag;
  ShowOutlineList(0);
}

}  // namespace kivra
