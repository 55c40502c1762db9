// GNOME Shell: a private headless shell on Wayland with Kivra's extension
// and IBus, Qt and the editors native Wayland clients. Kivra's window is
// maximized, so the user's click (a pointer of Mutter's RemoteDesktop on a
// bus connection of the test's own) lands on it in the screen's middle.
// Mutter has no data-control protocol and gives a window that opens while
// another has the focus no focus (measured: wl-copy and wl-paste wait for
// ever), so the user's clipboard is a small window of the test's own
// (gnome_clipboard_hand.py) that the shell brings to the front, as the
// user's switch to another program would.
#include <chrono>
#include <cstdio>
#include <future>
#include <regex>

#include "platform/gnome/gnome_desktop.h"
#include "tests/e2e/wayland_e2e_desktop.h"
#include "tests/support/gnome_session.h"
#include "tests/support/mutter_user_hand.h"

namespace kivra::e2e {
namespace {

// The session's virtual monitor, as gnome_session.cpp sets it.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;

class GnomeE2EDesktop : public WaylandE2EDesktop<gnomesession::GnomeSession> {
 public:
  std::string Name() const override { return "gnome"; }
  std::vector<std::string> Tools() const override {
    return {"gnome-shell", "gdbus", "gsettings", "dbus-daemon", "ibus-daemon",
            "wl-copy",     "wl-paste", "python3", "setpriv"};
  }
  std::string Start() override {
    session_ = std::make_unique<gnomesession::GnomeSession>();
    gnomesession::Options options;
    options.extensionDir = KIVRA_GNOME_EXTENSION_BUILD;
    if (!session_->Start(options)) return "GNOME session: " + session_->Error();
    session_->ExportToThisProcess();
    return "";
  }
  // The session's user owns what the editor may write.
  void WriteUserFile(const std::string& path, const std::string& bytes) override {
    session_->WriteUserFile(path, bytes);
  }
  void MakeUserFolder(const std::string& path) override { session_->MakeUserFolder(path); }
  std::string MakeKivraSide(std::function<void()> pump) override {
    GnomeDesktopProblem problem = GnomeDesktopProblem::kNone;
    desktop_ = CreateGnomeDesktop(std::move(pump), &problem);
    if (desktop_ == nullptr)
      return problem == GnomeDesktopProblem::kNoExtension ? "Kivra's extension does not answer"
                                                          : "Mutter refused Kivra a keyboard";
    hand_ = gnomesession::MutterUserHand::Open(session_->BusAddress());
    return hand_ == nullptr ? "Mutter refused the test a pointer" : "";
  }
  void DropKivraSide() override {
    hand_.reset();
    desktop_.reset();
  }
  // As the program makes it on GNOME: the shell says whether Kivra is in
  // front (app/main.cpp, ProgramFocusCheck).
  std::unique_ptr<IClipboard> MakeKivraClipboard() override {
    auto clipboard = std::make_unique<WaylandClipboard>();
    clipboard->SetFocusCheck([this]() -> std::optional<bool> {
      if (desktop_ == nullptr) return std::nullopt;
      return GnomeProgramHasFocus(*desktop_);
    });
    return clipboard;
  }
  void ShowKivraWindow(QWindow& window) override { window.showMaximized(); }
  bool ClickKivra(QWindow&) override { return hand_->Click(kScreenWidth / 2, kScreenHeight / 2); }

  std::string ClipboardSeenByOthers() override {
    return RunFocusing(InSession(Hand() + " paste 2>/dev/null"));
  }
  // The copy's window stays to serve the text until the next copy.
  void CopyAsTheUser(const std::string& text) override { Copy(text, kCopyAttempts); }

 private:
  static constexpr int kHandMs = 8000;  // the window gives up after 5 s without the focus
  static constexpr int kCopyAttempts = 3;

  bool Copy(const std::string& text, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      if (copier_ > 0) Stop(copier_);
      const std::string done = session_->Home() + "/copied-" + std::to_string(++copies_);
      copier_ = Launch({"sh", "-c", Hand() + " copy " + ShellQuoted(text) + " > " + ShellQuoted(done)});
      if (testing::WaitUntil([&] {
            E2EWait(100);
            FocusHandWindow();
            return testing::ReadFile(done) == "copied\n";
          }, kHandMs))
        return true;
    }
    return false;
  }

  static std::string Hand() {
    return std::string("python3 ") + KIVRA_TEST_SUPPORT_DIR + "gnome_clipboard_hand.py";
  }
  // The clipboard window, once the shell lists it, brought to the front by
  // the shell (a window that opens while another has the focus opens
  // behind it, without the focus); true once it is.
  bool FocusHandWindow() {
    const std::string windows = gnomesession::CallExtension(*session_, "ListWindows");
    std::smatch m;
    const std::regex entry(R"(\(uint64 (\d+), 'kivra-clipboard-hand')");
    if (!std::regex_search(windows, m, entry)) return false;
    return gnomesession::CallExtension(*session_, "Activate", {m[1].str()}) == "(true,)";
  }
  // Runs the clipboard window's command and gives its window the focus.
  std::string RunFocusing(const std::string& command) {
    auto result = std::async(std::launch::async, [command] {
      std::string out;
      if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
        pclose(p);
      }
      return out;
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandMs);
    // Again until it has acted: the shell may list the window before it
    // can take the focus.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < giveUp) {
      E2EWait(100);
      FocusHandWindow();
    }
    return result.get();
  }

  int copies_ = 0;
  pid_t copier_ = -1;
  std::unique_ptr<gnomesession::MutterUserHand> hand_;
};

}  // namespace

std::unique_ptr<E2EDesktop> MakeGnomeE2EDesktop() { return std::make_unique<GnomeE2EDesktop>(); }

}  // namespace kivra::e2e
