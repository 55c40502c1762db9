// The user's own hand on a wlroots compositor, for tests: a virtual pointer
// of the test's own (zwlr_virtual_pointer_v1) that clicks where the user
// would. A click gives the window under it the input serial that a Wayland
// client needs to set the clipboard.
#pragma once

#include <memory>

namespace kivra::swaysession {

class UserHand {
 public:
  // Connects to $WAYLAND_DISPLAY; nullptr when the compositor has no
  // virtual pointer.
  static std::unique_ptr<UserHand> Open();
  ~UserHand();
  UserHand(const UserHand&) = delete;
  UserHand& operator=(const UserHand&) = delete;

  // A left click at (x, y) of an output layout `width` × `height`.
  void Click(int x, int y, int width, int height);

 private:
  UserHand() = default;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kivra::swaysession
