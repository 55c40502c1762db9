// The user's own hand on KWin, for tests: a pointer of KWin's fake input on
// a Wayland connection of the test's own (not Kivra's), that clicks where
// the user would. KWin offers fake input only to a program whose installed
// desktop entry asks for it (KWinSession::GrantInterfaces).
#pragma once

#include <memory>

namespace kivra::kwinsession {

class KWinUserHand {
 public:
  // Connects to $WAYLAND_DISPLAY; nullptr when KWin offers no fake input.
  static std::unique_ptr<KWinUserHand> Open();
  ~KWinUserHand();
  KWinUserHand(const KWinUserHand&) = delete;
  KWinUserHand& operator=(const KWinUserHand&) = delete;

  // A left click at (x, y) of the screen; false when the connection broke.
  bool Click(int x, int y);

 private:
  KWinUserHand() = default;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kivra::kwinsession
