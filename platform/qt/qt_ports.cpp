#include "platform/qt/qt_ports.h"

#include "platform/desktop/paste_watch.h"
#include "platform/qt/clipboard_owner.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace kivra {

// Counts the clipboard's change notices, where the owner cannot be asked.
// Qt sends one for the program's own changes at once and for another
// owner's only as its event arrives.
class QtClipboard::Watch : public QObject {
 public:
  Watch() {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++changes; });
  }
  uint64_t changes = 0;
};

QtClipboard::QtClipboard() : watch_(new Watch) { WatchClipboardRequests(); }
QtClipboard::~QtClipboard() { delete watch_; }

std::vector<std::string> QtClipboard::Formats() {
  std::vector<std::string> formats;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return formats;
  for (const QString& f : data->formats()) formats.push_back(f.toStdString());
  return formats;
}

std::string QtClipboard::FormatBytes(const std::string& mime) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return {};
  return data->data(QString::fromStdString(mime)).toStdString();
}

void QtClipboard::SetFormats(const std::vector<ClipboardFormat>& formats) {
  SeenClipboardRequests().offeredAt.reset();  // the user's own clipboard, not offered to paste
  if (formats.empty()) {
    QGuiApplication::clipboard()->clear();
    return;
  }
  auto* data = new QMimeData;
  for (const ClipboardFormat& f : formats)
    data->setData(QString::fromStdString(f.mime), QByteArray::fromStdString(f.bytes));
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

uint64_t QtClipboard::OwnerStamp() {
  // On X11 the owner's window decides: the server's answer now, whatever
  // notices are still on their way. One application taking the clipboard
  // again from the same window in between is not told apart, so the callers
  // keep that moment short.
  if (const std::optional<uint64_t> owner = ClipboardSelectionOwner()) return *owner;
  return watch_->changes;
}

bool QtClipboard::HasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

std::string QtClipboard::TextUtf8() {
  return QGuiApplication::clipboard()->text().toUtf8().toStdString();
}

void QtClipboard::SetTextUtf8(const std::string& utf8) {
  SeenClipboardRequests().Offered();  // its requests are counted on X11
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void QtClipboard::Clear() {
  SeenClipboardRequests().offeredAt.reset();
  // Qt empties only a clipboard it owns itself; another program's is taken
  // first, so that the clipboard is empty for everyone and the next owner,
  // even the same window again, is a change of owner.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->ownsClipboard()) clipboard->setMimeData(new QMimeData);
  clipboard->clear();
}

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
