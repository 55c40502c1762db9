// The about box: product name, release and version lines.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace kivra {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label1;
  QLabel* Comments;
  QPushButton* OKButton;

  void OKButtonClick() {}  // the button's accept() closes the box
};

}  // namespace kivra
