#include "platform/kwin/remote_desktop_portal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace kivra::kwin {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";
constexpr uint32_t kKeyboard = 1;  // the portal's device type
constexpr int kCallTimeoutMs = 5000;
// The bus starts the portal and its desktop backend on the first call, and
// KDE's backend ends a Start now and then with "other" (2) rather than a
// grant (seen headless on Plasma 5.27, about one start in three). Such a
// failure, or a call that failed outright, is tried again a few times with a
// new session; the user's own refusal (1) is never asked again.
constexpr uint32_t kResponseOther = 2;
constexpr int kOpenAttempts = 4;
constexpr int kOpenRetryMs = 500;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The Response signal of one of the portal's requests (QtDBus hands signals
// only to slots named by their signature).
class ResponseCatcher : public QObject {
  Q_OBJECT

 public:
  std::optional<std::pair<uint32_t, QVariantMap>> response;

 public slots:
  void Catch(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2) return;
    response = {args[0].toUInt(), qdbus_cast<QVariantMap>(args[1])};
  }
};

struct RemoteDesktopPortal::State {
  std::function<void()> pump;
  QDBusConnection bus{QString()};
  QString connectionName;
  QString session;
  int tokens = 0;
  bool mayRetry = false;  // the last call failed, but not by the user's refusal

  // One request of the portal: called with a fresh handle token, answered
  // by a Response signal on the request object the token names.
  std::optional<QVariantMap> Ask(const char* method, QList<QVariant> args, QVariantMap options,
                                 int64_t until) {
    const QString token = QStringLiteral("kivra%1_%2").arg(getpid()).arg(++tokens);
    options.insert(QStringLiteral("handle_token"), token);
    args.append(options);
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    ResponseCatcher catcher;
    // Subscribed before the call, so that a quick answer is not missed.
    if (!bus.connect(QString(), path, kRequest, QStringLiteral("Response"), &catcher,
                     SLOT(Catch(QDBusMessage))))
      return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kRemoteDesktop, method);
    call.setArguments(args);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    std::optional<QVariantMap> out;
    mayRetry = reply.type() != QDBusMessage::ReplyMessage;
    if (!mayRetry) {
      while (!catcher.response && NowMs() < until) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (catcher.response && catcher.response->first == 0) out = catcher.response->second;
      mayRetry = catcher.response && catcher.response->first == kResponseOther;
    }
    bus.disconnect(QString(), path, kRequest, QStringLiteral("Response"), &catcher,
                   SLOT(Catch(QDBusMessage)));
    return out;
  }
};

RemoteDesktopPortal::RemoteDesktopPortal(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<RemoteDesktopPortal> RemoteDesktopPortal::Open(std::function<void()> pump,
                                                               int timeoutMs) {
  if (QCoreApplication::instance() == nullptr) return nullptr;
  auto state = std::make_unique<State>();
  State& s = *state;
  s.pump = std::move(pump);
  s.connectionName = QStringLiteral("kivra-portal-%1").arg(getpid());
  s.bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, s.connectionName);
  auto portal = std::unique_ptr<RemoteDesktopPortal>(new RemoteDesktopPortal(std::move(state)));
  if (!s.bus.isConnected()) return nullptr;
  const int64_t until = NowMs() + timeoutMs;
  const auto start = [&s, until] {
    if (!s.session.isEmpty()) {  // a session of a try that failed later on
      s.bus.call(QDBusMessage::createMethodCall(kPortal, s.session, kSession, QStringLiteral("Close")),
                 QDBus::Block, kCallTimeoutMs);
      s.session.clear();
    }
    const auto created = s.Ask("CreateSession", {},
                               {{QStringLiteral("session_handle_token"),
                                 QStringLiteral("kivra%1").arg(getpid())}},
                               until);
    if (!created) return false;
    s.session = created->value(QStringLiteral("session_handle")).toString();
    if (s.session.isEmpty()) return false;
    const QDBusObjectPath session(s.session);
    if (!s.Ask("SelectDevices", {QVariant::fromValue(session)},
               {{QStringLiteral("types"), QVariant::fromValue(kKeyboard)}}, until))
      return false;
    const auto started = s.Ask("Start", {QVariant::fromValue(session), QString()}, {}, until);
    return started && (started->value(QStringLiteral("devices")).toUInt() & kKeyboard) != 0;
  };
  for (int attempt = 1;; ++attempt) {
    if (start()) return portal;
    if (!s.mayRetry || attempt == kOpenAttempts || NowMs() + kOpenRetryMs >= until) return nullptr;
    const int64_t resume = NowMs() + kOpenRetryMs;
    while (NowMs() < resume) {
      s.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

RemoteDesktopPortal::~RemoteDesktopPortal() {
  State& s = *state_;
  if (!s.session.isEmpty()) {
    // The session would also end with our connection; closed here in order.
    s.bus.call(QDBusMessage::createMethodCall(kPortal, s.session, kSession, QStringLiteral("Close")),
               QDBus::Block, kCallTimeoutMs);
  }
  QDBusConnection::disconnectFromBus(s.connectionName);
}

bool RemoteDesktopPortal::Key(uint32_t evdev, bool down) {
  State& s = *state_;
  QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kRemoteDesktop,
                                                     QStringLiteral("NotifyKeyboardKeycode"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(s.session)), QVariantMap(),
                     static_cast<int>(evdev), static_cast<uint32_t>(down ? 1 : 0)});
  // Waited for, so that each key has reached the compositor before the next.
  const QDBusMessage reply = s.bus.call(call, QDBus::Block, kCallTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace kivra::kwin

#include "remote_desktop_portal.moc"
