#include "platform/qt/wayland_clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

#include "platform/desktop/paste_watch.h"

namespace kivra {
namespace {

// Set while the program reads or sets its own clipboard: Qt then reads the
// very data it offers (to hand it back, or to offer the text under a second
// type as well), and such a read is no paste.
bool readingOwn = false;

struct ReadingOwn {
  ReadingOwn() { readingOwn = true; }
  ~ReadingOwn() { readingOwn = false; }
};

// A text offered for a paste. Qt reads it when the compositor passes on
// another program's request for it, on the thread that then sends it; each
// such read is noted.
class OfferedText : public QMimeData {
 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (!readingOwn) ++SeenClipboardRequests().content;
    return QMimeData::retrieveData(mime, type);
  }
};

}  // namespace

class WaylandClipboard::Watch : public QObject {
 public:
  Watch() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
      ++notices;
      if (clipboard->ownsClipboard()) return;  // our own, seen again at a focus change
      if (insideOurs) return;  // Qt tells of our own change at once
      // The compositor turned down the change being waited for (it cancels
      // the source of a client without the keyboard focus): not someone
      // else's change.
      if (settling) {
        refused = true;
        return;
      }
      // Our emptying comes back from the compositor later, empty, possibly
      // after what we put there next: no change by someone else either.
      if (clearsUnconfirmed > 0 && Empty(*clipboard)) {
        --clearsUnconfirmed;
        return;
      }
      ++changes;
      pending = nullptr;  // someone else's copy wins over what we meant to put back
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s != Qt::ApplicationActive || !pending) return;
      auto change = std::move(pending);
      pending = nullptr;
      change();
      // GNOME's compositor takes a clipboard only with the serial of an
      // input event newer than the clipboard's own, and drops it silently
      // otherwise; a window brought forward without input (by the shell,
      // Alt+Tab) has no such serial yet. So the change is made again at
      // the user's first key or click here, unless someone else has copied
      // meanwhile. Made twice it is the same clipboard.
      again = std::move(change);
      changesBeforeAgain = changes;
    });
    qGuiApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::TouchBegin)
      return QObject::eventFilter(watched, event);
    if (pending) {
      // The user's input can come before Qt has made the program active:
      // it has the focus then, and a serial newer than any before.
      auto change = std::move(pending);
      pending = nullptr;
      change();
    } else if (again) {
      auto change = std::move(again);
      again = nullptr;
      if (changes == changesBeforeAgain) change();
    }
    return QObject::eventFilter(watched, event);
  }
  static bool Empty(QClipboard& clipboard) {
    const QMimeData* data = clipboard.mimeData();
    return data == nullptr || data->formats().isEmpty();
  }
  bool settling = false;  // a change of ours is being waited for from the compositor
  bool refused = false;   // the compositor cancelled it meanwhile
  uint64_t changes = 0;  // by someone else
  uint64_t notices = 0;  // every notice, our own included
  bool insideOurs = false;     // one of our own changes is being made
  int clearsUnconfirmed = 0;   // our emptyings not yet back from the compositor
  std::function<void()> pending;
  std::function<void()> again;  // made once more at the next input
  uint64_t changesBeforeAgain = 0;
};

namespace {
// How long a change may take to come back from the compositor.
constexpr int kSettleTimeoutMs = 300;
}  // namespace

WaylandClipboard::WaylandClipboard() : watch_(std::make_unique<Watch>()) {}
WaylandClipboard::~WaylandClipboard() = default;

void WaylandClipboard::WhenInFront(std::function<void()> change, bool settle) {
  watch_->again = nullptr;  // a newer change of ours supersedes it
  if (InFront()) {
    watch_->pending = nullptr;
    if (!settle) {
      change();
      return;
    }
    // Qt tells of the change at once, and again when the compositor has
    // taken it and offers it back. Only then may another window come to the
    // front: the compositor hands the clipboard to the window that gets the
    // focus, and one that came first would paste what was there before. A
    // change the compositor cancels (the program was not in front after
    // all) waits for the program to come to the front.
    const uint64_t before = watch_->notices;
    change();
    watch_->settling = true;
    watch_->refused = false;
    QElapsedTimer waited;
    waited.start();
    while (watch_->notices < before + 2 && !watch_->refused && waited.elapsed() < kSettleTimeoutMs)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    watch_->settling = false;
    if (watch_->refused) watch_->pending = std::move(change);
  } else {
    watch_->pending = std::move(change);
  }
}

void WaylandClipboard::Ours(const std::function<void()>& change) {
  watch_->insideOurs = true;
  change();
  watch_->insideOurs = false;
}

bool WaylandClipboard::HasText() {
  ReadingOwn own;
  return inner_.HasText();
}

std::string WaylandClipboard::TextUtf8() {
  ReadingOwn own;
  return inner_.TextUtf8();
}

std::vector<std::string> WaylandClipboard::Formats() {
  ReadingOwn own;
  return inner_.Formats();
}

std::string WaylandClipboard::FormatBytes(const std::string& mime) {
  ReadingOwn own;
  return inner_.FormatBytes(mime);
}

void WaylandClipboard::SetTextUtf8(const std::string& utf8) {
  SeenClipboardRequests().Offered();
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  WhenInFront([this, text] {
    Ours([&] {
      auto* data = new OfferedText;
      data->setText(text);
      ReadingOwn own;
      QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
    });
  }, true);
}

void WaylandClipboard::Clear() {
  SeenClipboardRequests().offeredAt.reset();
  WhenInFront([this] {
    // A Wayland client empties the clipboard whoever owns it (the
    // compositor's selection becomes none): one change, told back once,
    // where taking it first as on X11 would be told back twice.
    Ours([] { QGuiApplication::clipboard()->clear(); });
    ++watch_->clearsUnconfirmed;
  }, false);
}

void WaylandClipboard::SetFormats(const std::vector<ClipboardFormat>& formats) {
  SeenClipboardRequests().offeredAt.reset();  // the user's own clipboard, not offered to paste
  WhenInFront([this, formats] { Ours([&] { inner_.SetFormats(formats); }); }, !formats.empty());
}

uint64_t WaylandClipboard::OwnerStamp() { return watch_->changes; }

bool WaylandClipboard::Pending() const { return static_cast<bool>(watch_->pending); }

void WaylandClipboard::SetFocusCheck(std::function<std::optional<bool>()> programHasFocus) {
  programHasFocus_ = std::move(programHasFocus);
}

bool WaylandClipboard::InFront() const {
  if (programHasFocus_) {
    if (const std::optional<bool> focused = programHasFocus_()) return *focused;
  }
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace kivra
