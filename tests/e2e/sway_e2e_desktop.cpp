// sway: a private headless sway, Qt and the editors native Wayland clients.
// The user's click is a virtual pointer of the test's own where sway shows
// Kivra's window.
#include <sstream>

#include "platform/wayland/wlroots_desktop.h"
#include "tests/e2e/wayland_e2e_desktop.h"
#include "tests/support/sway_session.h"
#include "tests/support/wayland_user_hand.h"

namespace kivra::e2e {
namespace {

// The session's one output, as sway_session.cpp sets it.
constexpr int kOutputWidth = 1280, kOutputHeight = 800;

class SwayE2EDesktop : public WaylandE2EDesktop<swaysession::SwaySession> {
 public:
  std::string Name() const override { return "sway"; }
  std::vector<std::string> Tools() const override {
    return {"sway", "swaymsg", "wl-copy", "wl-paste", "dbus-daemon", "python3", "setpriv"};
  }
  std::string Start() override {
    session_ = std::make_unique<swaysession::SwaySession>();
    if (!session_->Start()) return "sway session: " + session_->Error();
    session_->ExportToThisProcess();
    return "";
  }
  // The session's user owns what the editor may write.
  void WriteUserFile(const std::string& path, const std::string& bytes) override {
    session_->WriteUserFile(path, bytes);
  }
  void MakeUserFolder(const std::string& path) override { session_->MakeUserFolder(path); }
  std::string MakeKivraSide(std::function<void()> pump) override {
    desktop_ = CreateWlrootsDesktop(std::move(pump));
    if (desktop_ == nullptr) return "Kivra's wlroots desktop did not start";
    hand_ = swaysession::UserHand::Open();
    return hand_ == nullptr ? "sway offers no virtual pointer" : "";
  }
  void DropKivraSide() override {
    hand_.reset();
    desktop_.reset();
  }
  void ShowKivraWindow(QWindow& window) override { window.show(); }

  bool ClickKivra(QWindow& window) override {
    const std::string out = RunPumping(InSession(
        "swaymsg -t get_tree | python3 -c 'import json,sys\n"
        "def walk(n):\n"
        "  if n.get(\"name\") == sys.argv[1]: r = n[\"rect\"]; print(r[\"x\"], r[\"y\"], r[\"width\"], r[\"height\"])\n"
        "  for c in n.get(\"nodes\", []) + n.get(\"floating_nodes\", []): walk(c)\n"
        "walk(json.load(sys.stdin))' " + ShellQuoted(window.title().toStdString())));
    std::vector<int> rect;
    std::istringstream in(out);
    for (int v; in >> v;) rect.push_back(v);
    if (rect.size() != 4) return false;
    hand_->Click(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2, kOutputWidth, kOutputHeight);
    return true;
  }

 private:
  std::unique_ptr<swaysession::UserHand> hand_;
};

}  // namespace

std::unique_ptr<E2EDesktop> MakeSwayE2EDesktop() { return std::make_unique<SwayE2EDesktop>(); }

}  // namespace kivra::e2e
