// The user's own hand on GNOME Shell, for tests: a pointer of Mutter's
// RemoteDesktop interface, on a D-Bus connection of the test's own (not
// Kivra's), that clicks where the user would. A click gives the window under
// it the input serial that a Wayland client needs to set the clipboard.
#pragma once

#include <memory>
#include <string>

#include <QList>
#include <QVariant>

namespace kivra::gnomesession {

class MutterUserHand {
 public:
  // A remote-desktop session on the bus at `busAddress`; nullptr when Mutter
  // refuses one.
  static std::unique_ptr<MutterUserHand> Open(const std::string& busAddress);
  ~MutterUserHand();
  MutterUserHand(const MutterUserHand&) = delete;
  MutterUserHand& operator=(const MutterUserHand&) = delete;

  // A left click at (x, y) of the screen; false when Mutter refused a step.
  bool Click(int x, int y);

 private:
  MutterUserHand() = default;
  bool Call(const char* method, const QList<QVariant>& args);
  std::string connection_, session_;
  int x_ = 0, y_ = 0;  // where the pointer is
};

}  // namespace kivra::gnomesession
