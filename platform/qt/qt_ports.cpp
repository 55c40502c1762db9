#include "platform/qt/qt_ports.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace kivra {

bool QtClipboard::HasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

std::string QtClipboard::TextUtf8() {
  return QGuiApplication::clipboard()->text().toUtf8().toStdString();
}

void QtClipboard::SetTextUtf8(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

void QtWaiter::Wait(int ms) {
  if (ms <= 0) {
    Pump();
    return;
  }
  // A local loop that ends on a timer: clipboard requests and repaints are
  // served, clicks and keys wait until the operation under way is done.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtWaiter::Pump() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int64_t QtWaiter::NowMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

}  // namespace kivra
