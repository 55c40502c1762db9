#include "tests/support/modal_box.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace kivra::testing {

bool WhileModalWidget(const std::function<void()>& open,
                      const std::function<QWidget*()>& findBox,
                      const std::function<void(QWidget*)>& handle, const char* what,
                      int timeoutMs) {
  bool handled = false;
  bool gaveUp = false;
  QPointer<QWidget> box;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (gaveUp) return;
    if (!handled) {
      QWidget* found = findBox();
      if (found != nullptr && found->isVisible()) {
        handled = true;
        box = found;
        handle(found);
        clock.restart();  // from now on: the time the box has to go away
        return;
      }
    } else if (box.isNull() || !box->isVisible()) {
      poll.stop();
      return;
    }
    if (clock.elapsed() < timeoutMs) return;
    // Either the box never came or it stayed up: end the modal loop so the
    // test goes on to report the failure instead of hanging.
    gaveUp = true;
    poll.stop();
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      dialog->reject();
    else if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  });
  poll.start();
  open();
  poll.stop();
  if (!handled) {
    ADD_FAILURE() << "no modal " << what << " came up within " << timeoutMs << " ms";
    return false;
  }
  if (gaveUp) {
    ADD_FAILURE() << "the modal " << what << " was still up " << timeoutMs
                  << " ms after it was handled";
    return false;
  }
  return true;
}

}  // namespace kivra::testing
