// The wlroots desktop against real mousepad windows on a private headless
// sway: the window list, activation, the foreground as the compositor tells
// it, and keys from Kivra's virtual keyboard. What happened is read back by
// independent routes: sway's own tree (swaymsg) for the focused window, the
// saved file for typed text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "jString/codec.h"
#include "platform/wayland/wlroots_desktop.h"
#include "tests/support/sway_session.h"
#include "tests/support/x11_session.h"
#include "platform/desktop/forwarding_desktop.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

using swaysession::SwaySession;
using kivra::testing::ReadFile;
using kivra::testing::Shell;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"sway", "swaymsg", "mousepad", "dbus-daemon", "python3"};

// Shared by the suite: one sway, one mousepad process with two windows.
SwaySession* session = nullptr;
IDesktop* desktop = nullptr;
std::string skipReason, setupError, dir;

// mousepad shows the folder under HOME as "~".
std::string Title(const std::string& name) { return "~/docs/" + name + " - Mousepad"; }

// The focused window's name in sway's own tree.
std::string FocusedBySway() {
  return Shell(session->InSession(
      "swaymsg -t get_tree | python3 -c 'import json,sys\n"
      "def walk(n):\n"
      "  if n.get(\"focused\"): print(n.get(\"name\") or \"\")\n"
      "  for c in n.get(\"nodes\", []) + n.get(\"floating_nodes\", []): walk(c)\n"
      "walk(json.load(sys.stdin))'"));
}

WindowId FindTitled(const std::string& title) {
  for (WindowId w : desktop->WindowsTopDown())
    if (Cp932ToUtf8(desktop->WindowTitle(w)) == title) return w;
  return 0;
}

class WlrootsDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (swaysession::WaylandRequired()) FAIL() << "KIVRA_REQUIRE_WAYLAND=1: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
  }
};

TEST_F(WlrootsDesktopTest, ListsEveryWindowWithTitleAndClass) {
  const WindowId a = FindTitled(Title("notes-a.txt"));
  const WindowId b = FindTitled(Title("notes-b.txt"));
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // The app id "org.xfce.mousepad" answers the class rule "- Mousepad".
  const WindowId byClass = FindWindowByNamedClass(*desktop, "- Mousepad");
  EXPECT_TRUE(byClass == a || byClass == b);
  EXPECT_FALSE(desktop->IsMinimized(a));
  EXPECT_EQ(desktop->WindowProcessId(a), 0u) << "the protocol has no process";
}

TEST_F(WlrootsDesktopTest, ActivationMovesTheFocusAsSwaySeesIt) {
  for (const char* name : {"notes-a.txt", "notes-b.txt", "notes-a.txt"}) {
    const std::string title = Title(name);
    ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(title), "", 0)) << title;
    EXPECT_EQ(Cp932ToUtf8(desktop->WindowTitle(desktop->ForegroundWindow())), title);
    EXPECT_TRUE(WaitUntil([&] { return FocusedBySway() == title; }, 3000)) << FocusedBySway();
    // The most recently activated window leads the list.
    EXPECT_EQ(desktop->WindowsTopDown().front(), FindTitled(title));
  }
}

// Another hand moves the focus: the next question gets the compositor's
// answer, not what Kivra last asked for.
TEST_F(WlrootsDesktopTest, TheForegroundIsAskedOfTheCompositor) {
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-a.txt")), "", 0));
  ASSERT_TRUE(session->SwayCommand("[title=\"notes-b\"] focus"));
  EXPECT_EQ(Cp932ToUtf8(desktop->WindowTitle(desktop->ForegroundWindow())), Title("notes-b.txt"));
}

// Letters, shifted symbols, Enter and a Ctrl chord (save): every one arrives,
// with Shift and Ctrl held across the keys they modify.
TEST_F(WlrootsDesktopTest, TypesTextShiftedSymbolsAndChords) {
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-b.txt")), "", 0));
  const std::string text = "Hello, World! ~^%+(){}[]<>@#$&*_|\"':;?/=\\`";
  EXPECT_EQ(SendKeyScript(*desktop, "^{END}" + QuoteForScript(text) + "~" +
                                        QuoteForScript("second line") + "^s"),
            ScriptStatus::kDone);
  const std::string path = dir + "/notes-b.txt";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path).find("second line") != std::string::npos; }, 5000));
  EXPECT_EQ(ReadFile(path), "b\n" + text + "\nsecond line");
}

// Another hand moves the focus in the middle of a script: the foreground,
// asked of the compositor before every key, ends the script there, and no
// key reaches the window that came to the front.
TEST_F(WlrootsDesktopTest, AScriptStopsWhenTheFocusLeavesItsWindow) {
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-a.txt")), "", 0));
  const WindowId a = desktop->ForegroundWindow();
  // The other hand acts once the script's tenth key has gone out.
  struct OtherHand : ForwardingDesktop {
    using ForwardingDesktop::ForwardingDesktop;
    int downs = 0;
    void KeyDown(uint8_t v) override {
      Inner().KeyDown(v);
      if (++downs == 10) session->SwayCommand("[title=\"notes-b\"] focus");
    }
  } hand(*desktop);
  const ScriptStatus status =
      SendKeyScript(hand, "^{END}" + QuoteForScript("abcdefghijklmnopqrstuvwxyz"), KeyTarget{a, 0});
  EXPECT_EQ(status, ScriptStatus::kFocusLeft);
  EXPECT_LT(hand.downs, 14) << "keys went on after the focus left";
  // notes-b got none of them: a marker typed and saved by the test shows
  // its text, which holds no letter of the script's.
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-b.txt")), "", 0));
  ASSERT_EQ(SendKeyScript(*desktop, "^{END}" + QuoteForScript("#STOP#") + "^s"), ScriptStatus::kDone);
  const std::string path = dir + "/notes-b.txt";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(path).find("#STOP#") != std::string::npos; }, 5000));
  const std::string b = ReadFile(path);
  for (const char* piece : {"ij", "jk", "kl", "lm"})
    EXPECT_EQ(b.find(piece), std::string::npos) << piece << " reached notes-b: " << b;
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = SwaySession::MissingTools(kTools);
  std::unique_ptr<SwaySession> owned;
  std::unique_ptr<IDesktop> wlroots;
  if (skipReason.empty()) {
    owned = std::make_unique<SwaySession>();
    session = owned.get();
    if (!session->Start()) {
      setupError = "sway session: " + session->Error();
    } else {
      session->ExportToThisProcess();
      wlroots = CreateWlrootsDesktop([] {});
      desktop = wlroots.get();
      if (desktop == nullptr) setupError = "the wlroots desktop did not start on sway";
    }
  }
  if (setupError.empty() && desktop != nullptr) {
    dir = session->Home() + "/docs";
    session->MakeUserFolder(dir);
    session->WriteUserFile(dir + "/notes-a.txt", "a\n");
    session->WriteUserFile(dir + "/notes-b.txt", "b\n");
    Shell(session->InSession(
        "gsettings set org.xfce.mousepad.preferences.file session-restore never"));
    // A process per window: mousepad would open the second file as a tab.
    session->Launch({"mousepad", "--disable-server", dir + "/notes-a.txt"});
    if (!WaitUntil([] { return FindTitled(Title("notes-a.txt")) != 0; }, 30000))
      setupError = "mousepad did not show notes-a.txt";
    session->Launch({"mousepad", "--disable-server", dir + "/notes-b.txt"});
    if (!WaitUntil([] { return FindTitled(Title("notes-b.txt")) != 0; }, 30000)) {
      setupError = "mousepad did not show notes-b.txt; titles seen:";
      for (WindowId w : desktop->WindowsTopDown())
        setupError += " [" + Cp932ToUtf8(desktop->WindowTitle(w)) + "]";
    }
  }
  if (!skipReason.empty()) return swaysession::NoWaylandSession(skipReason);
  const int result = RUN_ALL_TESTS();
  wlroots.reset();
  owned.reset();
  return result;
}
