// The outline list as the view logic sees it: rows of code page 932 text, the
// first visible row and the selected row. The Qt list widget implements it;
// the view code never touches a widget.
#pragma once

#include <string>
#include <vector>

namespace kivra {

class IListBox {
 public:
  virtual ~IListBox() = default;
  virtual int Count() const = 0;
  virtual const std::string& Row(int row) const = 0;
  // The row as shown (and copied), in UTF-8.
  virtual std::string RowUtf8(int row) const = 0;
  // Replaces every row; leaves no row selected. `asWritten`, when given (one
  // for each row), is what the rows show in place of their CP932 text: a
  // UTF-8 document's own headings.
  virtual void SetRows(std::vector<std::string> rows, std::vector<std::string> asWritten = {}) = 0;
  // First visible row, 0-based.
  virtual int TopIndex() const = 0;
  // Scrolls so that `row` is the first visible row, as far as the list's
  // length allows.
  virtual void SetTopIndex(int row) = 0;
  // Selected row, -1 for none.
  virtual int ItemIndex() const = 0;
  // Selects `row` (-1: none) and scrolls it into view when it is not visible.
  // A selection made here never counts as the user's.
  virtual void SetItemIndex(int row) = 0;
};

// The labels and level buttons that the display routine keeps up to date.
class IOutlineControls {
 public:
  virtual ~IOutlineControls() = default;
  virtual void SetLeftEnabled(bool enabled) = 0;
  virtual void SetRightEnabled(bool enabled) = 0;
  virtual void SetLevelCaption(const std::string& cp932) = 0;  // lblLevel
  virtual void SetCountCaption(const std::string& cp932) = 0;  // Label1
};

}  // namespace kivra
