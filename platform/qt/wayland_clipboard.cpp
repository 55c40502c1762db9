#include "platform/qt/wayland_clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>

namespace kivra {

class WaylandClipboard::Watch : public QObject {
 public:
  Watch() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
      ++notices;
      if (clipboard->ownsClipboard()) return;  // our own, seen again at a focus change
      ++changes;
      pending = nullptr;  // someone else's copy wins over what we meant to put back
      again = nullptr;
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s != Qt::ApplicationActive || !pending) return;
      auto change = std::move(pending);
      pending = nullptr;
      change();
      again = std::move(change);
    });
    qGuiApp->installEventFilter(this);
  }
  // Mutter takes a clipboard only with an input serial newer than that of
  // the one it replaces, and the focus gives none: a change made as the
  // program comes to the front carries the serial of the click that set the
  // clipboard before, and is dropped there (measured on GNOME Shell 43). It
  // is made again at the user's next click or key in the program, which
  // brings a new serial; elsewhere it only sets the same again.
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (again && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
      auto change = std::move(again);
      again = nullptr;
      change();
    }
    return false;
  }
  uint64_t changes = 0;  // by someone else
  uint64_t notices = 0;  // every notice, our own included
  std::function<void()> pending;
  std::function<void()> again;  // made at activation, to make again at the next input
};

namespace {
// How long a change may take to come back from the compositor.
constexpr int kSettleTimeoutMs = 300;
}  // namespace

WaylandClipboard::WaylandClipboard() : watch_(std::make_unique<Watch>()) {}
WaylandClipboard::~WaylandClipboard() = default;

void WaylandClipboard::WhenInFront(std::function<void()> change, bool settle) {
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
    watch_->pending = nullptr;
    watch_->again = nullptr;
    if (!settle) {
      change();
      return;
    }
    // Qt tells of the change at once, and again when the compositor has
    // taken it and offers it back. Only then may another window come to the
    // front: the compositor hands the clipboard to the window that gets the
    // focus, and one that came first would paste what was there before.
    const uint64_t before = watch_->notices;
    change();
    QElapsedTimer waited;
    waited.start();
    while (watch_->notices < before + 2 && waited.elapsed() < kSettleTimeoutMs)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
  } else {
    watch_->pending = std::move(change);
  }
}

void WaylandClipboard::SetTextUtf8(const std::string& utf8) {
  WhenInFront([this, utf8] { inner_.SetTextUtf8(utf8); }, true);
}

void WaylandClipboard::Clear() {
  WhenInFront([this] { inner_.Clear(); }, false);
}

void WaylandClipboard::SetFormats(const std::vector<ClipboardFormat>& formats) {
  WhenInFront([this, formats] { inner_.SetFormats(formats); }, !formats.empty());
}

uint64_t WaylandClipboard::OwnerStamp() { return watch_->changes; }

bool WaylandClipboard::Pending() const { return static_cast<bool>(watch_->pending); }

}  // namespace kivra
