// Keys through the RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop),
// for Kivra on Plasma when KWin does not offer it the fake input (a program
// that is not the installed one). A session with the keyboard is made once,
// at start; the portal's backend may ask the user, and xdg-desktop-portal
// 1.16 cannot remember the answer, so a refusal only means no keys. Keys are
// evdev codes through the compositor's keymap, as with the fake input.
// Internal to the KWin driver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kivra::kwin {

class RemoteDesktopPortal {
 public:
  // `pump` runs one step of the program's events (the portal's answers come
  // through them). nullptr when there is no portal with a remote desktop,
  // or it did not grant a keyboard within `timeoutMs`.
  static std::unique_ptr<RemoteDesktopPortal> Open(std::function<void()> pump, int timeoutMs);
  ~RemoteDesktopPortal();
  RemoteDesktopPortal(const RemoteDesktopPortal&) = delete;
  RemoteDesktopPortal& operator=(const RemoteDesktopPortal&) = delete;

  // One key event; false when the portal refused it.
  bool Key(uint32_t evdev, bool down);

  struct State;

 private:
  explicit RemoteDesktopPortal(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kivra::kwin
