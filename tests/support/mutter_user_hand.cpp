#include "tests/support/mutter_user_hand.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace kivra::gnomesession {
namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int kLeftButton = 0x110;  // BTN_LEFT
constexpr unsigned kShiftKey = 42;  // KEY_LEFTSHIFT
// Far enough to put the pointer in the screen's top left corner from
// anywhere: Mutter keeps it on the screen.
constexpr double kToTheCorner = -100000;

QDBusConnection Bus(const std::string& name) { return QDBusConnection(QString::fromStdString(name)); }

}  // namespace

std::unique_ptr<MutterUserHand> MutterUserHand::Open(const std::string& busAddress) {
  std::unique_ptr<MutterUserHand> hand(new MutterUserHand);
  hand->connection_ = "kivra-test-user-hand";
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(busAddress),
                                    QString::fromStdString(hand->connection_));
  if (!bus.isConnected()) return nullptr;
  const QDBusMessage created = bus.call(
      QDBusMessage::createMethodCall(kService, kPath, kService, "CreateSession"));
  if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) return nullptr;
  hand->session_ = created.arguments().front().value<QDBusObjectPath>().path().toStdString();
  if (!hand->Call("Start", {})) return nullptr;
  // Mutter adds the session's pointer to the seat at its first motion, and
  // clients bind it only then: moved now, the first click reaches them.
  if (!hand->Call("NotifyPointerMotionRelative", {kToTheCorner, kToTheCorner})) return nullptr;
  // Likewise its keyboard, at its first key: a headless seat without one
  // gives no window the keyboard focus, and a Wayland client reaches the
  // clipboard only with it. A user's seat has a keyboard.
  if (!hand->Call("NotifyKeyboardKeycode", {kShiftKey, true}) ||
      !hand->Call("NotifyKeyboardKeycode", {kShiftKey, false}))
    return nullptr;
  return hand;
}

MutterUserHand::~MutterUserHand() {
  if (!session_.empty()) Call("Stop", {});
  QDBusConnection::disconnectFromBus(QString::fromStdString(connection_));
}

bool MutterUserHand::Call(const char* method, const QList<QVariant>& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, QString::fromStdString(session_),
                                                     kSessionInterface, method);
  call.setArguments(args);
  return Bus(connection_).call(call).type() == QDBusMessage::ReplyMessage;
}

// Relative motion needs no screen-cast stream; from the corner, where Open
// put the pointer, it lands where asked (a virtual device gets no pointer
// acceleration). Measured: a second move to the corner and back left the
// pointer at the screen's left edge.
bool MutterUserHand::Click(int x, int y) {
  const double dx = x - x_, dy = y - y_;
  x_ = x;
  y_ = y;
  return Call("NotifyPointerMotionRelative", {dx, dy}) &&
         Call("NotifyPointerButton", {kLeftButton, true}) &&
         Call("NotifyPointerButton", {kLeftButton, false});
}

}  // namespace kivra::gnomesession
