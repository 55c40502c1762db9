#include "platform/qt/wayland_clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

#include <optional>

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
      DropPending();  // someone else's copy wins over what we meant to put back
      sourceAtInput = inputs;
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive && pending && !NeedsNewerInput()) RunPending();
    });
    qGuiApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::TouchBegin)
      return QObject::eventFilter(watched, event);
    ++inputs;
    if (pending) {
      // The user's input can come before Qt has made the program active:
      // it has the focus then, and a serial newer than any before. The
      // change is made once the input is handled: a jump it starts empties
      // the clipboard and offers its heading first (having saved the
      // pending content as the user's), and GNOME takes no second change
      // with the same serial.
      QMetaObject::invokeMethod(this, [this, id = pendingId] {
        if (pending && pendingId == id) RunPending();
      }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }
  void Defer(std::function<void()> change, std::vector<ClipboardFormat> content) {
    pending = std::move(change);
    pendingContent = std::move(content);
    ++pendingId;
  }
  void DropPending() {
    pending = nullptr;
    pendingContent.clear();
  }
  void RunPending() {
    auto change = std::move(pending);
    DropPending();
    change();
  }
  // A compositor takes a new clipboard only with the serial of an input
  // event newer than the serial the clipboard it holds was set with (GNOME:
  // not older either), and drops it silently otherwise: no cancel comes, so
  // Qt believes it owns the clipboard, and tells someone else's later copy
  // from our own no more. Measured on sway and GNOME Shell: the user's
  // clipboard put back after an editor copied its document at our request,
  // or (GNOME) after our own heading with no key or click here since. So a
  // change made when no input has come since the clipboard was last set
  // waits for the user's next key or click here.
  bool NeedsNewerInput() const { return sourceAtInput == inputs; }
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
  // A change waiting for the program to come to the front or for the
  // user's next input, and what the clipboard holds once it is made: the
  // program's own reads see that meanwhile.
  std::function<void()> pending;
  std::vector<ClipboardFormat> pendingContent;
  uint64_t pendingId = 0;
  uint64_t inputs = 0;  // the user's keys, clicks and touches here (Qt may show one twice)
  // `inputs` when what the clipboard holds was set (by us or by someone
  // else); none while it is empty by our doing.
  std::optional<uint64_t> sourceAtInput;
};

namespace {
// How long a change may take to come back from the compositor.
constexpr int kSettleTimeoutMs = 300;

// What a waiting change will put on the clipboard, read as Qt reads it.
std::unique_ptr<QMimeData> AsMimeData(const std::vector<ClipboardFormat>& content) {
  auto data = std::make_unique<QMimeData>();
  for (const ClipboardFormat& f : content)
    data->setData(QString::fromStdString(f.mime), QByteArray::fromStdString(f.bytes));
  return data;
}
}  // namespace

WaylandClipboard::WaylandClipboard() : watch_(std::make_unique<Watch>()) {}
WaylandClipboard::~WaylandClipboard() = default;

void WaylandClipboard::WhenInFront(std::function<void()> change, bool settle,
                                   std::vector<ClipboardFormat> content) {
  if (InFront() && !watch_->NeedsNewerInput()) {
    watch_->DropPending();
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
    if (watch_->refused) watch_->Defer(std::move(change), std::move(content));
  } else {
    watch_->Defer(std::move(change), std::move(content));
  }
}

void WaylandClipboard::Ours(const std::function<void()>& change, bool empties) {
  watch_->insideOurs = true;
  change();
  watch_->insideOurs = false;
  if (empties) watch_->sourceAtInput.reset();
  else watch_->sourceAtInput = watch_->inputs;
}

bool WaylandClipboard::HasText() {
  if (watch_->pending) return AsMimeData(watch_->pendingContent)->hasText();
  ReadingOwn own;
  return inner_.HasText();
}

std::string WaylandClipboard::TextUtf8() {
  if (watch_->pending) return AsMimeData(watch_->pendingContent)->text().toStdString();
  ReadingOwn own;
  return inner_.TextUtf8();
}

std::vector<std::string> WaylandClipboard::Formats() {
  if (watch_->pending) {
    std::vector<std::string> mimes;
    for (const ClipboardFormat& f : watch_->pendingContent) mimes.push_back(f.mime);
    return mimes;
  }
  ReadingOwn own;
  return inner_.Formats();
}

std::string WaylandClipboard::FormatBytes(const std::string& mime) {
  if (watch_->pending) {
    for (const ClipboardFormat& f : watch_->pendingContent)
      if (f.mime == mime) return f.bytes;
    return {};
  }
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
    }, false);
  }, true, {{"text/plain;charset=utf-8", utf8}, {"text/plain", utf8}});
}

void WaylandClipboard::Clear() {
  SeenClipboardRequests().offeredAt.reset();
  WhenInFront([this] {
    // A Wayland client empties the clipboard whoever owns it (the
    // compositor's selection becomes none): one change, told back once,
    // where taking it first as on X11 would be told back twice.
    Ours([] { QGuiApplication::clipboard()->clear(); }, true);
    ++watch_->clearsUnconfirmed;
  }, false, {});
}

void WaylandClipboard::SetFormats(const std::vector<ClipboardFormat>& formats) {
  SeenClipboardRequests().offeredAt.reset();  // the user's own clipboard, not offered to paste
  WhenInFront([this, formats] { Ours([&] { inner_.SetFormats(formats); }, formats.empty()); },
              !formats.empty(), formats);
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
