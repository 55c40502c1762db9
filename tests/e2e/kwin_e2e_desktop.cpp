// KWin: a private headless kwin_wayland, Qt and the editors native Wayland
// clients, run as the test's own user. The test's executable is granted
// KWin's fake input by a desktop entry naming it (as the installed Kivra's
// entry names Kivra): Kivra's keys and the user's click (a fake-input
// pointer on a Wayland connection of the test's own) both need it. Kivra's
// window is maximized, so the click in the screen's middle lands on it.
#include <filesystem>

#include "platform/kwin/kwin_desktop.h"
#include "tests/e2e/wayland_e2e_desktop.h"
#include "tests/support/kwin_session.h"
#include "tests/support/kwin_user_hand.h"

namespace kivra::e2e {
namespace {

// The session's virtual output, as kwin_session.cpp sets it.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;
// KWin reads installed entries through its cache, rebuilt when the folder
// changes.
constexpr int kEntrySeenMs = 20000;

class KWinE2EDesktop : public WaylandE2EDesktop<kwinsession::KWinSession> {
 public:
  std::string Name() const override { return "kwin"; }
  std::vector<std::string> Tools() const override {
    return {"kwin_wayland", "gdbus", "dbus-daemon", "wl-copy", "wl-paste", "python3"};
  }
  std::string Start() override {
    session_ = std::make_unique<kwinsession::KWinSession>();
    if (!session_->Start()) return "KWin session: " + session_->Error();
    session_->ExportToThisProcess();
    session_->GrantInterfaces("kivra-e2e-test", std::filesystem::read_symlink("/proc/self/exe"),
                              "org_kde_kwin_fake_input");
    return "";
  }
  // KWin runs as the test's own user.
  void WriteUserFile(const std::string& path, const std::string& bytes) override {
    testing::WriteFile(path, bytes);
  }
  void MakeUserFolder(const std::string& path) override { std::filesystem::create_directories(path); }
  // Qt 5 editors show their widgets on the accessibility bus only when asked.
  pid_t Launch(const std::vector<std::string>& argv) override {
    std::vector<std::string> withAccessibility = {"env", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
    withAccessibility.insert(withAccessibility.end(), argv.begin(), argv.end());
    return session_->Launch(withAccessibility);
  }

  std::string MakeKivraSide(std::function<void()> pump) override {
    testing::WaitUntil([&] {
      desktop_ = CreateKWinDesktop(pump);
      return desktop_ != nullptr;
    }, kEntrySeenMs);
    if (desktop_ == nullptr) return "Kivra's KWin desktop did not start with the desktop entry";
    hand_ = kwinsession::KWinUserHand::Open();
    return hand_ == nullptr ? "KWin gave the test no fake-input pointer" : "";
  }
  void DropKivraSide() override {
    hand_.reset();
    desktop_.reset();
  }
  void ShowKivraWindow(QWindow& window) override { window.showMaximized(); }
  bool ClickKivra(QWindow&) override { return hand_->Click(kScreenWidth / 2, kScreenHeight / 2); }

 private:
  std::unique_ptr<kwinsession::KWinUserHand> hand_;
};

}  // namespace

std::unique_ptr<E2EDesktop> MakeKWinE2EDesktop() { return std::make_unique<KWinE2EDesktop>(); }

}  // namespace kivra::e2e
