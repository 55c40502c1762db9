/*
 * Shows code page 932 rows in a Qt list view and tells the user's selections from the program's.
 * The model takes the rows as a whole and hands them out one at a time as UTF-8. Mouse and key
 * handlers hold userInput_ during the base class's work, the setters hold programChange_, and
 * OnCurrentChanged emits only with the first set and the second clear. Reading or setting the top
 * row lays the rows out first.
 */
#include "view/qt_list_box.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "jString/codec.h"

namespace kivra {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced, so a row is 16 pixels high whatever the font.
    size.setHeight(KivraListBox::kRowHeight);
    return size;
  }
};

// Sets a flag for the lifetime of a scope.
class FlagScope {
 public:
  // The old value is kept so that a nested scope on the same flag leaves it set for the outer one.
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

int Cp932RowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant Cp932RowModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 ||
      index.row() >= static_cast<int>(rows_.size()))
    return {};
  return QString::fromStdString(RowUtf8(index.row()));
}

std::string Cp932RowModel::RowUtf8(int row) const {
  const auto r = static_cast<size_t>(row);
  // asWritten_ is empty or as long as rows_, so one source serves the whole list. A row out of
  // range, negative ones included, throws from at().
  return r < asWritten_.size() ? asWritten_[r] : Cp932ToUtf8(rows_.at(r));
}

void Cp932RowModel::SetRows(std::vector<std::string> rows, std::vector<std::string> asWritten) {
  // The reset makes the view forget its current row and selection; a caller that wants them back
  // must set them again.
  beginResetModel();
  rows_ = std::move(rows);
  // Measured against rows_ because rows has been moved from. With 3 rows and 2 texts, the texts
  // are dropped and all rows are converted.
  asWritten_ = asWritten.size() == rows_.size() ? std::move(asWritten) : std::vector<std::string>{};
  endResetModel();
}

KivraListBox::KivraListBox(QWidget* parent) : QListView(parent), model_(this) {
  setModel(&model_);
  setItemDelegate(new FixedHeightDelegate(this));
  setUniformItemSizes(true);
  // Scrolling by item makes the scroll bar's value a row number, which TopIndex and SetTopIndex
  // rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Must follow setModel, which installs a new selection model.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            OnCurrentChanged(current);
          });
}

int KivraListBox::Count() const { return static_cast<int>(model_.Rows().size()); }

const std::string& KivraListBox::Row(int row) const {
  return model_.Rows().at(static_cast<size_t>(row));
}

std::string KivraListBox::RowUtf8(int row) const { return model_.RowUtf8(row); }

void KivraListBox::SetRows(std::vector<std::string> rows, std::vector<std::string> asWritten) {
  FlagScope guard(programChange_);
  model_.SetRows(std::move(rows), std::move(asWritten));
}

void KivraListBox::BringLayoutUpToDate() {
  // A refill lays the rows out lazily; the scroll range must be current
  // before the top row can be read or set.
  doItemsLayout();
}

int KivraListBox::TopIndex() const {
  if (Count() == 0) return 0;
  const_cast<KivraListBox*>(this)->BringLayoutUpToDate();
  return verticalScrollBar()->value();
}

void KivraListBox::SetTopIndex(int row) {
  if (Count() == 0) return;
  BringLayoutUpToDate();
  verticalScrollBar()->setValue(row);  // the scroll bar's range clamps it
}

int KivraListBox::ItemIndex() const {
  // In a single-selection list the current row is the selected row; a click
  // makes a row current before it selects it, and the handler of the click
  // already needs to see it.
  const QModelIndex current = selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void KivraListBox::SetItemIndex(int row) {
  FlagScope guard(programChange_);
  // The current row is cleared along with the selection, because ItemIndex reads the current row
  // and must then give -1.
  if (row < 0 || row >= Count()) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    return;
  }
  const QModelIndex index = model_.index(row);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  BringLayoutUpToDate();
  // Scrolls only when the row is out of view, so a top row set just before is kept if it already
  // shows the row.
  scrollTo(index, QAbstractItemView::EnsureVisible);
}

void KivraListBox::OnCurrentChanged(const QModelIndex& current) {
  // programChange_ wins even inside a user event, so a userSelected handler may call SetItemIndex
  // without raising the signal again.
  if (programChange_ || !userInput_ || !current.isValid()) return;
  changedDuringPress_ = true;
  emit userSelected(current.row());
}

void KivraListBox::mousePressEvent(QMouseEvent* event) {
  FlagScope user(userInput_);
  changedDuringPress_ = false;
  const QModelIndex at = indexAt(event->position().toPoint());
  // Taken before the base class runs, since a handler it triggers may refill or scroll the list.
  pressedRow_ = at.isValid() ? at.row() : -1;
  QListView::mousePressEvent(event);
}

void KivraListBox::mouseMoveEvent(QMouseEvent* event) {
  FlagScope user(userInput_);  // a drag with the button down moves the selection
  QListView::mouseMoveEvent(event);
}

void KivraListBox::keyPressEvent(QKeyEvent* event) {
  FlagScope user(userInput_);
  QListView::keyPressEvent(event);
}

void KivraListBox::mouseReleaseEvent(QMouseEvent* event) {
  FlagScope user(userInput_);
  QListView::mouseReleaseEvent(event);
  const QModelIndex at = indexAt(event->position().toPoint());
  // With row 5 selected, a click on 5 changes nothing and is reported here; with row 3 selected,
  // the press on 5 has already reported it.
  if (event->button() == Qt::LeftButton && !changedDuringPress_ && at.isValid() &&
      at.row() == pressedRow_ && at.row() == ItemIndex())
    emit userSelected(at.row());
  pressedRow_ = -1;
}

}  // namespace kivra
