/*
 * Shows messages and errors as modal Qt boxes titled "Kivra", turning the CP932 text into Unicode
 * first.
 */
#include "app/message_sink.h"

#include <QApplication>
#include <QMessageBox>

#include "jString/codec.h"

namespace kivra {

namespace {
QString ToQt(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}
}  // namespace

void QtMessageBoxes::ShowMessage(const std::string& cp932Text, Topmost) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kivra"), ToQt(cp932Text),
                  QMessageBox::Ok, parent_);
  // exec() runs its own event loop, so the caller continues only after the user has closed the
  // box.
  box.exec();
}

void QtMessageBoxes::SoundBeep(Beep) { QApplication::beep(); }

void QtMessageBoxes::ShowError(const std::string& cp932Text) {
  QMessageBox::critical(parent_, QStringLiteral("Kivra"), ToQt(cp932Text));
}

}  // namespace kivra
