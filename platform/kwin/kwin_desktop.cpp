#include "platform/kwin/kwin_desktop.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "jString/codec.h"
#include "platform/desktop/paste_watch.h"
#include "platform/kwin/kwin_fake_input.h"
#include "platform/kwin/kwin_script.h"
#include "platform/kwin/remote_desktop_portal.h"

namespace kivra {
namespace {

using kwin::KWinScript;
using kwin::KWinWindow;
using kwin::ScriptCommand;
using kwin::WindowReport;

constexpr int kPumpRestMs = 1;
constexpr size_t kMaxTitleBytes = 254;
// Long enough for a user to answer the portal's question where it asks one.
constexpr int kPortalWaitMs = 30000;

// A Wayland window's class is its app id, a reverse domain name
// ("org.kde.kwrite"); its last part is what an X11 window class says
// ("kwrite"), which the target rules compare without case.
std::string ClassOfAppId(const std::string& appId) {
  const size_t dot = appId.rfind('.');
  return dot == std::string::npos ? appId : appId.substr(dot + 1);
}

class KWinDesktop : public IDesktop {
 public:
  KWinDesktop(std::function<void()> pump) : pump_(std::move(pump)) {}

  bool Open(KWinDesktopProblem* problem) {
    script_ = KWinScript::Load([this] { Pump(); }, nullptr);
    if (script_ == nullptr) {
      *problem = KWinDesktopProblem::kNoKWin;
      return false;
    }
    keyboard_ = kwin::FakeInputKeyboard::Open([this](int ms) { Wait(ms); });
    if (keyboard_ == nullptr) {
      // Not the installed program: the RemoteDesktop portal, where it
      // grants a keyboard (KDE's backend may ask the user first).
      portal_ = kwin::RemoteDesktopPortal::Open([this] { Pump(); }, kPortalWaitMs);
      if (portal_ != nullptr)
        keyboard_ = kwin::FakeInputKeyboard::Open(
            [this](int ms) { Wait(ms); },
            [this](uint32_t evdev, bool down) { return portal_->Key(evdev, down); });
    }
    if (keyboard_ == nullptr) {
      *problem = KWinDesktopProblem::kNoFakeInput;
      return false;
    }
    return true;
  }

  // ---- windows ----
  std::vector<WindowId> WindowsTopDown() override {
    std::vector<WindowId> ids;
    if (Ask(ScriptCommand::List()))
      for (const KWinWindow& w : windows_) ids.push_back(IdOf(w.id));
    return ids;
  }
  std::string WindowTitle(WindowId w) override {
    const KWinWindow* window = Find(w);
    if (window == nullptr) return {};
    std::string title = Utf8ToCp932(window->caption);
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    return title;
  }
  std::string WindowClass(WindowId w) override {
    const KWinWindow* window = Find(w);
    return window != nullptr ? ClassOfAppId(window->resourceClass) : std::string();
  }
  uint32_t WindowProcessId(WindowId w) override {
    const KWinWindow* window = Find(w);
    return window != nullptr ? window->pid : 0;
  }
  bool IsMinimized(WindowId w) override {
    const KWinWindow* window = Find(w);
    return window != nullptr && window->minimized;
  }
  void Restore(WindowId w) override {
    const auto uuid = uuids_.find(w);
    if (uuid != uuids_.end()) Ask(ScriptCommand::Restore(uuid->second));
  }
  bool BringToFront(WindowId w) override {
    const auto uuid = uuids_.find(w);
    return uuid != uuids_.end() && Ask(ScriptCommand::Activate(uuid->second)) && lastOk_;
  }
  WindowId ForegroundWindow() override {
    // Asked of KWin every time: the gate of every key depends on it.
    if (!Ask(ScriptCommand::List()) || active_.empty()) return 0;
    return IdOf(active_);
  }
  // Only the program's own window is ever asked for; KWin finds it by our
  // process, as a Qt window id names no KWin window.
  bool SetAlwaysOnTop(WindowId, bool above) override {
    return Ask(ScriptCommand::Above(static_cast<uint32_t>(getpid()), above)) && lastOk_;
  }
  void LockFocus(bool) override {}
  void PumpStep() override {
    Pump();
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
    keyboard_->KeyDown(virtualKey);
  }
  void KeyUp(uint8_t virtualKey) override {
    plainKeys_.Up(virtualKey);
    keyboard_->KeyUp(virtualKey);
  }
  // KWin's fake keyboard shares the seat's lock state, which a client cannot
  // read outside its own focus: taken as off.
  bool LockOn(uint8_t) override { return false; }
  // Wayland shows a client no keys but those sent to its own windows.
  UserKeys UserHeldKeys() override { return {}; }
  uint16_t KeyScan(uint8_t byte) override { return keyboard_->Scan(byte); }
  // KWin's keymap is the user's: a character without a key is not typed
  // (the jump pastes text through the clipboard instead).
  bool TypeCharacter(std::string_view) override { return false; }
  void SetPressCheck(std::function<bool()> mayPress) override { pressCheck_ = std::move(mayPress); }

 private:
  void Pump() {
    if (keyboard_) keyboard_->DispatchPending();
    if (pump_) pump_();
  }
  void Wait(int ms) {
    const int64_t until = NowMs() + ms;
    do {
      PumpStep();
    } while (NowMs() < until);
  }

  bool Ask(const ScriptCommand& command) {
    const std::optional<WindowReport> report = script_->Run(command);
    if (!report) return false;
    windows_ = report->windows;
    active_ = report->active;
    lastOk_ = report->ok;
    return true;
  }
  // Window ids are handed out on first sight of KWin's id and kept for the
  // run, so that a closed window's id never names another one.
  WindowId IdOf(const std::string& uuid) {
    const auto it = ids_.find(uuid);
    if (it != ids_.end()) return it->second;
    const WindowId id = ++lastId_;
    ids_.emplace(uuid, id);
    uuids_.emplace(id, uuid);
    return id;
  }
  const KWinWindow* Find(WindowId w) const {
    const auto uuid = uuids_.find(w);
    if (uuid == uuids_.end()) return nullptr;
    for (const KWinWindow& window : windows_)
      if (window.id == uuid->second) return &window;
    return nullptr;
  }

  std::function<void()> pump_;
  std::unique_ptr<KWinScript> script_;
  // The portal's session outlives the keyboard that sends through it.
  std::unique_ptr<kwin::RemoteDesktopPortal> portal_;
  std::unique_ptr<kwin::FakeInputKeyboard> keyboard_;
  std::vector<KWinWindow> windows_;  // as of the last report
  std::string active_;
  bool lastOk_ = false;
  std::map<std::string, WindowId> ids_;
  std::map<WindowId, std::string> uuids_;
  WindowId lastId_ = 0;
  std::function<bool()> pressCheck_;
  PlainKeys plainKeys_;
};

}  // namespace

std::unique_ptr<IDesktop> CreateKWinDesktop(std::function<void()> pump, KWinDesktopProblem* problem) {
  KWinDesktopProblem ignored = KWinDesktopProblem::kNone;
  KWinDesktopProblem& why = problem != nullptr ? *problem : ignored;
  why = KWinDesktopProblem::kNone;
  auto desktop = std::make_unique<KWinDesktop>(std::move(pump));
  if (!desktop->Open(&why)) return nullptr;
  return desktop;
}

}  // namespace kivra
