/*
 * Talks to the shell over D-Bus in blocking calls and keeps no state between them. The four public
 * functions go through Call, which turns an error, a timeout or a reply without arguments into
 * nullopt, so that they may read the first argument unchecked.
 */
#include "platform/gnome/shell_windows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

namespace kivra::gnome {
namespace {

// The shell answers at once; a hung shell must not hang Kivra for long.
constexpr int kCallTimeoutMs = 2000;

std::optional<QList<QVariant>> Call(const char* method, const QList<QVariant>& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kShellService, kWindowsPath,
                                                     kWindowsInterface, method);
  call.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments();
}

}  // namespace

std::optional<std::vector<ShellWindow>> ListShellWindows() {
  const auto reply = Call("ListWindows");
  if (!reply) return std::nullopt;
  const QDBusArgument array = reply->front().value<QDBusArgument>();
  // The reads below go by position, so the signature is checked first: another layout gives
  // nullopt, while an empty array of this one gives an empty list.
  if (array.currentSignature() != "a(tsssuubb)") return std::nullopt;
  std::vector<ShellWindow> windows;
  array.beginArray();
  while (!array.atEnd()) {
    qulonglong id = 0;
    QString title, wmClass, appId;
    uint pid = 0, stacking = 0;
    bool focused = false, minimized = false;
    array.beginStructure();
    // The stacking number is read only to reach the two booleans behind it; the vector keeps the
    // order of the reply.
    array >> id >> title >> wmClass >> appId >> pid >> stacking >> focused >> minimized;
    array.endStructure();
    windows.push_back({id, title.toStdString(), wmClass.toStdString(), appId.toStdString(), pid,
                       focused, minimized});
  }
  array.endArray();
  return windows;
}

std::optional<uint64_t> ShellActiveWindow() {
  const auto reply = Call("ActiveWindow");
  if (!reply) return std::nullopt;
  return reply->front().toULongLong();
}

bool ActivateShellWindow(uint64_t id) {
  // The cast makes the argument a D-Bus "t", the type ids have in the window list.
  const auto reply = Call("Activate", {QVariant::fromValue(qulonglong(id))});
  return reply && reply->front().toBool();
}

bool SetShellWindowAbove(uint64_t id, bool above) {
  const auto reply = Call("SetAbove", {QVariant::fromValue(qulonglong(id)), QVariant(above)});
  return reply && reply->front().toBool();
}

}  // namespace kivra::gnome
