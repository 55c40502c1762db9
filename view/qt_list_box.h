// ListBox1: a list view over code page 932 rows. The rows live in a small
// model that converts only the rows being painted, so that refilling tens of
// thousands of rows costs no widget items. Selections made through IListBox
// are the program's; only the user's own clicks and keys raise userSelected.
// Qt also makes a row current on its own (focus entering an unselected list,
// a model reset): such changes arrive outside the user's input events and
// raise nothing.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

#include "view/list_box.h"

namespace kivra {

class Cp932RowModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void SetRows(std::vector<std::string> rows, std::vector<std::string> asWritten);
  const std::vector<std::string>& Rows() const { return rows_; }
  std::string RowUtf8(int row) const;

 private:
  std::vector<std::string> rows_;
  std::vector<std::string> asWritten_;  // UTF-8, one per row, or none
};

class KivraListBox : public QListView, public IListBox {
  Q_OBJECT
 public:
  explicit KivraListBox(QWidget* parent = nullptr);

  int Count() const override;
  const std::string& Row(int row) const override;
  std::string RowUtf8(int row) const override;
  void SetRows(std::vector<std::string> rows, std::vector<std::string> asWritten = {}) override;
  int TopIndex() const override;
  void SetTopIndex(int row) override;
  int ItemIndex() const override;
  void SetItemIndex(int row) override;

  // The fixed height of a row in pixels.
  static constexpr int kRowHeight = 16;

 signals:
  // The user selected a row with the mouse or the keyboard.
  void userSelected(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnCurrentChanged(const QModelIndex& current);
  void BringLayoutUpToDate();

  Cp932RowModel model_;
  bool programChange_ = false;
  // Set while the list handles a mouse or key event of the user.
  bool userInput_ = false;
  // A click on the row that is already selected changes nothing, yet it is
  // a selection by the user all the same.
  bool changedDuringPress_ = false;
  int pressedRow_ = -1;
};

}  // namespace kivra
