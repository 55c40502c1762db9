#include "platform/atspi/atspi_caret_reader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QVariant>
#include <cstdlib>
#include <vector>

namespace kivra {
namespace {

// Programs answer at once; one that hangs must not hang a jump for long.
constexpr int kCallTimeoutMs = 500;
// A program's tree is walked at most this far; an editor's text view is
// within a few hundred objects of its root.
constexpr int kMostObjectsWalked = 5000;
constexpr int kDeepestLevel = 40;

// From AT-SPI's enumerations (atspi-constants.h of the protocol).
constexpr uint kRoleText = 61;
constexpr uint kStateFocused = 12;
constexpr uint kStateMultiLine = 17;

const char* const kConnectionName = "kivra-accessibility";
const char* const kAccessible = "org.a11y.atspi.Accessible";
const char* const kText = "org.a11y.atspi.Text";

std::optional<QList<QVariant>> Call(QDBusConnection& bus, const QString& service,
                                    const QString& path, const char* interface, const char* method,
                                    const QList<QVariant>& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(args);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return reply.arguments();
}

bool HasState(const QList<uint>& words, uint state) {
  const auto word = static_cast<qsizetype>(state / 32);
  return word < words.size() && (words[word] & (1u << (state % 32))) != 0;
}

// The children of an object as (service, path) pairs, from a(so).
std::vector<std::pair<QString, QString>> Children(QDBusConnection& bus, const QString& service,
                                                  const QString& path) {
  std::vector<std::pair<QString, QString>> children;
  const auto reply = Call(bus, service, path, kAccessible, "GetChildren");
  if (!reply || reply->isEmpty()) return children;
  const QDBusArgument array = reply->front().value<QDBusArgument>();
  if (array.currentSignature() != "a(so)") return children;
  array.beginArray();
  while (!array.atEnd()) {
    QString childService;
    QDBusObjectPath childPath;
    array.beginStructure();
    array >> childService >> childPath;
    array.endStructure();
    children.emplace_back(childService, childPath.path());
  }
  array.endArray();
  return children;
}

}  // namespace

AtspiCaretReader::AtspiCaretReader() = default;

AtspiCaretReader::~AtspiCaretReader() {
  if (bus_) QDBusConnection::disconnectFromBus(kConnectionName);
}

bool AtspiCaretReader::Connect() {
  if (bus_ && bus_->isConnected()) return true;
  // The bus of the session's accessibility, as its own libraries find it:
  // the environment first, then the session bus's launcher (which starts it
  // when no program has yet).
  QString address = QString::fromLocal8Bit(std::getenv("AT_SPI_BUS_ADDRESS"));
  if (address.isEmpty()) {
    QDBusConnection session = QDBusConnection::sessionBus();
    const auto reply = Call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (!reply || reply->isEmpty()) return false;
    address = reply->front().toString();
  }
  if (address.isEmpty()) return false;
  bus_ = QDBusConnection::connectToBus(address, kConnectionName);
  return bus_->isConnected();
}

bool AtspiCaretReader::IsFocusedMultiLineText(const Object& object) {
  const auto role = Call(*bus_, object.service, object.path, kAccessible, "GetRole");
  if (!role || role->isEmpty() || role->front().toUInt() != kRoleText) return false;
  const auto state = Call(*bus_, object.service, object.path, kAccessible, "GetState");
  if (!state || state->isEmpty()) return false;
  const QList<uint> words = qdbus_cast<QList<uint>>(state->front());
  return HasState(words, kStateFocused) && HasState(words, kStateMultiLine);
}

std::optional<AtspiCaretReader::Object> AtspiCaretReader::FocusedMultiLineText(const Object& app) {
  // Breadth first: windows, then their panes, down to the text views.
  std::vector<std::pair<Object, int>> level{{app, 0}};
  int walked = 0;
  for (size_t next = 0; next < level.size() && walked < kMostObjectsWalked; ++next, ++walked) {
    const auto [object, depth] = level[next];
    if (depth > 0 && IsFocusedMultiLineText(object)) return object;
    if (depth >= kDeepestLevel) continue;
    for (auto& [service, path] : Children(*bus_, object.service, object.path))
      level.push_back({Object{service, path}, depth + 1});
  }
  return std::nullopt;
}

bool AtspiCaretReader::Follow(uint32_t pid) {
  if (!Connect()) return false;
  // The text followed last time, while it still has the focus.
  if (followed_ && followedPid_ == pid && IsFocusedMultiLineText(*followed_)) return true;
  followed_.reset();
  followedPid_ = 0;
  // The programs on the bus are the children of the registry's root.
  for (const auto& [service, path] :
       Children(*bus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")) {
    const auto owner = Call(*bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "GetConnectionUnixProcessID", {service});
    if (!owner || owner->isEmpty() || owner->front().toUInt() != pid) continue;
    if (auto text = FocusedMultiLineText(Object{service, path})) {
      followed_ = text;
      followedPid_ = pid;
      return true;
    }
  }
  return false;
}

std::optional<CaretPlace> AtspiCaretReader::Now() {
  if (!followed_ || !bus_) return std::nullopt;
  const Object& text = *followed_;
  const auto caret = Call(*bus_, text.service, text.path, "org.freedesktop.DBus.Properties", "Get",
                          {QString(kText), QString("CaretOffset")});
  if (!caret || caret->isEmpty()) return std::nullopt;
  CaretPlace place;
  place.offset = caret->front().value<QDBusVariant>().variant().toInt();
  const auto selection = Call(*bus_, text.service, text.path, kText, "GetSelection", {0});
  if (selection && selection->size() >= 2) {
    place.selectionStart = selection->at(0).toInt();
    place.selectionEnd = selection->at(1).toInt();
  }
  return place;
}

}  // namespace kivra
