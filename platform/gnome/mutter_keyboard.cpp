/*
 * Presses and releases keys through a Mutter RemoteDesktop session, with one blocking D-Bus call
 * per key event and a pause after it in which the program's events can run. The constructor stores
 * the session path only once Start has succeeded, and without a path Send does nothing. pressed_
 * counts the accepted presses by evdev code; from it KeyUp recognises a chord and ReleaseAll knows
 * what is still down when the session is about to stop.
 */
#include "platform/gnome/mutter_keyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariant>

#include "platform/desktop/desktop.h"

namespace kivra::gnome {
namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr uint32_t kEvdevOffset = 8;  // xkb keycode = evdev code + 8
constexpr int kCallTimeoutMs = 2000;

QDBusMessage Call(const QString& path, const char* interface, const char* method,
                  const QList<QVariant>& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
  call.setArguments(args);
  // A D-Bus error or a timeout comes back as a message of another type than ReplyMessage, which is
  // what callers test for.
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

}  // namespace

MutterKeyboard::MutterKeyboard(std::function<void(int)> wait) : wait_(std::move(wait)) {
  if (!keymap_.Valid()) return;
  const QDBusMessage created = Call(kPath, kService, "CreateSession");
  if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) return;
  const QString path = created.arguments().front().value<QDBusObjectPath>().path();
  if (path.isEmpty()) return;
  if (Call(path, kSessionInterface, "Start").type() != QDBusMessage::ReplyMessage) return;
  session_ = path.toStdString();
}

MutterKeyboard::~MutterKeyboard() {
  ReleaseAll();
  if (!session_.empty()) Call(QString::fromStdString(session_), kSessionInterface, "Stop");
}

bool MutterKeyboard::Send(uint32_t evdevCode, bool down) {
  if (session_.empty()) return false;
  const QDBusMessage reply = Call(QString::fromStdString(session_), kSessionInterface,
                                  "NotifyKeyboardKeycode", {QVariant(uint(evdevCode)), QVariant(down)});
  wait_(kKeyEventPauseMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void MutterKeyboard::KeyDown(uint8_t virtualKey) {
  const uint32_t kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) return;
  // Keycode 38 is sent as evdev code 30. Only a press that Mutter accepted is counted.
  if (Send(kc - kEvdevOffset, true)) ++pressed_[kc - kEvdevOffset];
}

void MutterKeyboard::KeyUp(uint8_t virtualKey) {
  const uint32_t kc = keymap_.KeycodeForVirtualKey(virtualKey);
  if (kc == 0) return;
  // Letting go of V while Ctrl is down ends a chord and earns the extra pause below; letting go of
  // Ctrl itself does not, and Shift alone makes no chord.
  const bool chord = virtualKey != vk::kShift && virtualKey != vk::kControl &&
                     virtualKey != vk::kMenu && ChordHeld();
  Send(kc - kEvdevOffset, false);
  auto it = pressed_.find(kc - kEvdevOffset);
  // The release was sent regardless of the count, which stops at zero.
  if (it != pressed_.end() && it->second > 0) --it->second;
  if (chord) wait_(kChordPauseMs);
}

bool MutterKeyboard::ChordHeld() const {
  for (uint8_t modifier : {vk::kControl, vk::kMenu}) {
    const auto it = pressed_.find(keymap_.KeycodeForVirtualKey(modifier) - kEvdevOffset);
    if (it != pressed_.end() && it->second > 0) return true;
  }
  return false;
}

void MutterKeyboard::ReleaseAll() {
  for (auto& [code, count] : pressed_) {
    // One release goes out per code, however often it was pressed. The zeroed count keeps a second
    // call from sending it again.
    if (count > 0) Send(code, false);
    count = 0;
  }
}

}  // namespace kivra::gnome
