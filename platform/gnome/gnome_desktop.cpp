#include "platform/gnome/gnome_desktop.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "jString/codec.h"
#include "platform/desktop/paste_watch.h"
#include "platform/gnome/mutter_keyboard.h"
#include "platform/gnome/shell_windows.h"

namespace kivra {
namespace {

constexpr int kPumpRestMs = 1;
constexpr size_t kMaxTitleBytes = 254;
// Seen on headless GNOME Shell 43: right after windows open, the newest one
// may take the focus back once after another was activated. When the focus
// is not on the requested window this long after the request, it is asked
// for once more.
constexpr int64_t kSecondActivationMs = 300;

// A Wayland window's class is its app id ("org.gnome.TextEditor") or a
// program name ("mousepad"); the last part of a reverse domain name is what
// an X11 window class says, which the target rules compare without case.
std::string ClassOf(const std::string& wmClass) {
  const size_t dot = wmClass.rfind('.');
  return dot == std::string::npos ? wmClass : wmClass.substr(dot + 1);
}

class GnomeDesktop : public IDesktop {
 public:
  explicit GnomeDesktop(std::function<void()> pump)
      : pump_(std::move(pump)), keyboard_([this](int ms) { Wait(ms); }) {}

  bool KeyboardReady() const { return keyboard_.Ready(); }

  // ---- windows ----
  std::vector<WindowId> WindowsTopDown() override {
    windows_.clear();
    std::vector<WindowId> ids;
    for (gnome::ShellWindow& w : gnome::ListShellWindows().value_or(std::vector<gnome::ShellWindow>{})) {
      ids.push_back(w.id);
      windows_[w.id] = std::move(w);
    }
    return ids;
  }
  std::string WindowTitle(WindowId w) override {
    const gnome::ShellWindow* s = Find(w);
    if (s == nullptr) return {};
    std::string title = Utf8ToCp932(s->title);
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    return title;
  }
  std::string WindowClass(WindowId w) override {
    const gnome::ShellWindow* s = Find(w);
    return s != nullptr ? ClassOf(s->wmClass) : std::string();
  }
  uint32_t WindowProcessId(WindowId w) override {
    const gnome::ShellWindow* s = Find(w);
    return s != nullptr ? s->pid : 0;
  }
  bool IsMinimized(WindowId w) override {
    const gnome::ShellWindow* s = Find(w);
    return s != nullptr && s->minimized;
  }
  // Activation restores a minimised window as well.
  void Restore(WindowId) override {}
  bool BringToFront(WindowId w) override {
    requested_ = 0;
    if (!gnome::ActivateShellWindow(w)) return false;
    requested_ = w;
    requestedAt_ = NowMs();
    askedAgain_ = false;
    return true;
  }
  WindowId ForegroundWindow() override {
    const WindowId active = gnome::ShellActiveWindow().value_or(0);
    // Once the window asked for has been in front, the activation is over:
    // a later look (the clipboard's, after the user went back to Kivra)
    // must not bring it forward again.
    if (active != 0 && active == requested_) requested_ = 0;
    if (requested_ != 0 && active != requested_ && !askedAgain_ &&
        NowMs() - requestedAt_ >= kSecondActivationMs) {
      askedAgain_ = true;
      gnome::ActivateShellWindow(requested_);
    }
    return active;
  }
  bool SetAlwaysOnTop(WindowId, bool above) override {
    // Only the program's own window is ever asked for, and a Qt window id is
    // no window of the shell's: the shell knows it by our process.
    bool any = false;
    for (const gnome::ShellWindow& w : gnome::ListShellWindows().value_or(std::vector<gnome::ShellWindow>{}))
      if (w.pid == static_cast<uint32_t>(getpid())) any = gnome::SetShellWindowAbove(w.id, above) || any;
    return any;
  }
  void LockFocus(bool) override {}
  void PumpStep() override {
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
    // No focus lock here: the check asks which window is active right
    // before the press.
    if (pressCheck_ && !pressCheck_()) return;
    plainKeys_.Down(virtualKey);
    keyboard_.KeyDown(virtualKey);
  }
  void KeyUp(uint8_t virtualKey) override {
    plainKeys_.Up(virtualKey);
    keyboard_.KeyUp(virtualKey);
  }
  // The remote desktop's keys have locks of their own, all off as far as
  // Kivra can tell; the user's Caps Lock is not visible to a client.
  bool LockOn(uint8_t) override { return false; }
  // Wayland shows a client no keys but those sent to its own windows.
  UserKeys UserHeldKeys() override { return {}; }
  uint16_t KeyScan(uint8_t byte) override { return keyboard_.Scan(byte); }
  // A character without a key is not typed (the jump pastes text through
  // the clipboard instead).
  bool TypeCharacter(std::string_view) override { return false; }
  void SetPressCheck(std::function<bool()> mayPress) override { pressCheck_ = std::move(mayPress); }

 private:
  const gnome::ShellWindow* Find(WindowId w) {
    auto it = windows_.find(w);
    if (it == windows_.end()) {
      WindowsTopDown();  // a window the caller knows from elsewhere
      it = windows_.find(w);
    }
    return it != windows_.end() ? &it->second : nullptr;
  }
  void Wait(int ms) {
    const int64_t until = NowMs() + ms;
    do {
      PumpStep();
    } while (NowMs() < until);
  }

  std::function<void()> pump_;
  std::map<WindowId, gnome::ShellWindow> windows_;  // as of the last listing
  WindowId requested_ = 0;
  int64_t requestedAt_ = 0;
  bool askedAgain_ = false;
  gnome::MutterKeyboard keyboard_;
  std::function<bool()> pressCheck_;
  PlainKeys plainKeys_;
};

}  // namespace

std::optional<bool> GnomeProgramHasFocus(IDesktop& desktop) {
  const WindowId active = desktop.ForegroundWindow();
  if (active == 0) return std::nullopt;
  return desktop.WindowProcessId(active) == static_cast<uint32_t>(getpid());
}

std::unique_ptr<IDesktop> CreateGnomeDesktop(std::function<void()> pump,
                                             GnomeDesktopProblem* problem) {
  GnomeDesktopProblem found = GnomeDesktopProblem::kNone;
  std::unique_ptr<IDesktop> desktop;
  if (!gnome::ShellActiveWindow()) {
    found = GnomeDesktopProblem::kNoExtension;
  } else {
    auto gnomeDesktop = std::make_unique<GnomeDesktop>(std::move(pump));
    if (gnomeDesktop->KeyboardReady()) desktop = std::move(gnomeDesktop);
    else found = GnomeDesktopProblem::kNoKeyboard;
  }
  if (problem != nullptr) *problem = found;
  return desktop;
}

}  // namespace kivra
