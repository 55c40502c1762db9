#include "platform/wayland/wlroots_desktop.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "jString/codec.h"
#include "platform/desktop/paste_watch.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/virtual_keyboard.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wlr_toplevels.h"

namespace kivra {
namespace {

constexpr int kPumpRestMs = 1;
constexpr size_t kMaxTitleBytes = 254;

// An app id is a reverse domain name ("org.xfce.mousepad"); its last part
// is what an X11 window class says ("Mousepad"), which the target rules
// compare without case.
std::string ClassOfAppId(const std::string& appId) {
  const size_t dot = appId.rfind('.');
  return dot == std::string::npos ? appId : appId.substr(dot + 1);
}

class WlrootsDesktop : public IDesktop {
 public:
  WlrootsDesktop(std::unique_ptr<wayland::Connection> connection, std::function<void()> pump)
      : connection_(std::move(connection)),
        pump_(std::move(pump)),
        toplevels_(*connection_),
        keyboard_(*connection_, [this](int ms) { Wait(ms); }) {
    connection_->RoundTrip();  // the windows open now
  }

  bool Ready() const { return keyboard_.Ready() && !connection_->Broken(); }

  // ---- windows ----
  std::vector<WindowId> WindowsTopDown() override {
    connection_->RoundTrip();
    std::vector<WindowId> ids;
    for (const wayland::Toplevel* t : toplevels_.Ordered()) ids.push_back(t->id);
    return ids;
  }
  std::string WindowTitle(WindowId w) override {
    const wayland::Toplevel* t = toplevels_.Find(w);
    if (t == nullptr) return {};
    std::string title = Utf8ToCp932(t->title);
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    return title;
  }
  std::string WindowClass(WindowId w) override {
    const wayland::Toplevel* t = toplevels_.Find(w);
    return t != nullptr ? ClassOfAppId(t->appId) : std::string();
  }
  uint32_t WindowProcessId(WindowId) override { return 0; }
  bool IsMinimized(WindowId w) override {
    const wayland::Toplevel* t = toplevels_.Find(w);
    return t != nullptr && t->minimized;
  }
  void Restore(WindowId w) override { toplevels_.Unminimize(w); }
  bool BringToFront(WindowId w) override {
    connection_->RoundTrip();  // not a window that closed meanwhile
    return toplevels_.Activate(w);
  }
  WindowId ForegroundWindow() override {
    // Asked of the compositor each time: after the round trip every state
    // change it made before our question has reached us.
    if (!connection_->RoundTrip()) return 0;
    return toplevels_.Activated();
  }
  bool SetAlwaysOnTop(WindowId, bool above) override {
    // Only the program's own window is ever asked for, and a Qt window id is
    // no toplevel of this list: sway finds it by our process. A floating
    // window stays above the tiled ones; sticky keeps it on every workspace.
    const std::string self = "[pid=" + std::to_string(getpid()) + "] ";
    return wayland::RunSwayCommand(self + (above ? "floating enable, sticky enable"
                                        : "sticky disable, floating disable"));
  }
  void LockFocus(bool) override {}
  void PumpStep() override {
    connection_->DispatchPending();
    if (pump_) pump_();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPumpRestMs));
  }
  int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // ---- keyboard ----
  void KeyDown(uint8_t virtualKey) override {
    plainKeys_.AwaitPasteBefore(virtualKey, [this](int ms) { Wait(ms); });
    // There is no focus lock here: the check asks the compositor which
    // window is active right before the press.
    if (pressCheck_ && !pressCheck_()) return;
    plainKeys_.Down(virtualKey);
    keyboard_.KeyDown(virtualKey);
  }
  void KeyUp(uint8_t virtualKey) override {
    plainKeys_.Up(virtualKey);
    keyboard_.KeyUp(virtualKey);
  }
  // The virtual keyboard has locks of its own, all off; the user's Caps Lock
  // does not apply to its keys.
  bool LockOn(uint8_t) override { return false; }
  // Wayland shows a client no keys but those sent to its own windows.
  UserKeys UserHeldKeys() override { return {}; }
  uint16_t KeyScan(uint8_t byte) override { return keyboard_.Scan(byte); }
  // One keymap for the whole run: a character without a key is not typed
  // (the jump pastes text through the clipboard instead).
  bool TypeCharacter(std::string_view) override { return false; }
  void SetPressCheck(std::function<bool()> mayPress) override { pressCheck_ = std::move(mayPress); }

 private:
  void Wait(int ms) {
    const int64_t until = NowMs() + ms;
    do {
      PumpStep();
    } while (NowMs() < until);
  }

  // Destroyed in reverse: the keyboard lets go of its keys before the
  // connection closes.
  std::unique_ptr<wayland::Connection> connection_;
  std::function<void()> pump_;
  wayland::Toplevels toplevels_;
  wayland::VirtualKeyboard keyboard_;
  std::function<bool()> pressCheck_;
  PlainKeys plainKeys_;
};

}  // namespace

std::unique_ptr<IDesktop> CreateWlrootsDesktop(std::function<void()> pump) {
  auto connection = wayland::Connection::Open();
  if (connection == nullptr || connection->ToplevelManager() == nullptr ||
      connection->KeyboardManager() == nullptr || connection->Seat() == nullptr)
    return nullptr;
  auto desktop = std::make_unique<WlrootsDesktop>(std::move(connection), std::move(pump));
  if (!desktop->Ready()) return nullptr;
  return desktop;
}

}  // namespace kivra
