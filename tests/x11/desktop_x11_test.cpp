// The X11 desktop and the activation and key sender on top of it, against
// real mousepad windows on a private Xvfb with openbox. What happened is read
// back by independent routes: xdotool for the active window, the saved file
// for typed text.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/desktop/x11_desktop.h"
#include "tests/support/mousepad_suite.h"
#include "tests/support/mousepad_window.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

using testing::FindTitled;
using testing::LaunchMousepad;
using testing::MousepadSuite;
using testing::MousepadTitle;
using testing::MousepadWindow;
using testing::ReadFile;
using testing::Shell;
using testing::WaitUntil;
using testing::WriteFile;
using testing::X11Session;

const std::vector<std::string> kTools = {"Xvfb", "openbox", "mousepad", "xdotool", "dbus-daemon"};

// Runs a tool that acts on the session (xdotool, setxkbmap) and checks it did.
void Act(const std::string& command) {
  int status = -1;
  Shell(command, &status);
  ASSERT_EQ(status, 0) << command;
}

std::string ActiveWindowName() { return Shell("xdotool getactivewindow getwindowname 2>/dev/null"); }

class X11DesktopTest : public MousepadSuite {
 protected:
  static void SetUpTestSuite() {
    MousepadSuite::SetUpTestSuite();
    if (!skipReason_.empty()) return;
    // Two editors whose titles share the prefix "<dir>/notes-".
    for (const char* name : {"notes-a.txt", "notes-b.txt"})
      if (mousepad_->Open(name, "").window == 0) skipReason_ = "mousepad windows did not appear";
  }
};

TEST_F(X11DesktopTest, OfTwoPrefixMatchesTheUpperWins) {
  const std::string a = Dir() + "/notes-a.txt - Mousepad";
  const std::string b = Dir() + "/notes-b.txt - Mousepad";
  const std::string prefix = Dir() + "/notes-";
  for (const std::string& upper : {a, b, a}) {
    // Put `upper` on top by the observer's hand, then ask by the shared prefix.
    Act("xdotool search --name '^" + upper + "$' windowactivate --sync 2>/dev/null");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindowName() == upper; }, 3000));
    const std::string other = upper == a ? b : a;
    Act("xdotool search --name '^" + other + "$' windowraise 2>/dev/null");  // raised but not focused
    ASSERT_TRUE(WaitUntil([&] {
      const auto stack = Desktop().WindowsTopDown();
      return !stack.empty() && Desktop().WindowTitle(stack.front()) == other;
    }, 3000));
    EXPECT_TRUE(ActivateAppWindow(Desktop(), prefix, "", 0));
    EXPECT_EQ(ActiveWindowName(), other) << "the window nearer the top is taken";
  }
}

TEST_F(X11DesktopTest, DashSuffixAndWindowFacts) {
  const WindowId w = FindTitled(Dir() + "/notes-a.txt - Mousepad");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Desktop().WindowClass(w), "Mousepad");
  const uint32_t pid = Desktop().WindowProcessId(w);
  EXPECT_EQ(ReadFile("/proc/" + std::to_string(pid) + "/comm"), "mousepad\n");
  EXPECT_TRUE(ActivateAppWindow(Desktop(), "- Mousepad", "", 0));
  EXPECT_NE(ActiveWindowName().find("- Mousepad"), std::string::npos);
  // By process id alone.
  EXPECT_TRUE(ActivateAppWindow(Desktop(), "", "", pid));
  EXPECT_EQ(ActiveWindowName(), Dir() + "/notes-a.txt - Mousepad");
  EXPECT_EQ(Desktop().ForegroundWindow(), w);
}

TEST_F(X11DesktopTest, MinimisedWindowIsRestoredAndActivated) {
  const std::string title = Dir() + "/notes-b.txt - Mousepad";
  const WindowId w = FindTitled(title);
  ASSERT_NE(w, 0u);
  Act("xdotool windowminimize " + std::to_string(w));
  ASSERT_TRUE(WaitUntil([&] { return Desktop().IsMinimized(w); }, 3000));
  EXPECT_TRUE(ActivateAppWindow(Desktop(), title, "", 0));
  EXPECT_EQ(ActiveWindowName(), title);
  // The observer sees it shown again.
  EXPECT_TRUE(WaitUntil([&] {
    return Shell("xdotool search --onlyvisible --name '^" + title + "$'") == std::to_string(w);
  }, 3000));
  EXPECT_FALSE(Desktop().IsMinimized(w));
}

TEST_F(X11DesktopTest, MissingWindowIsReportedNotFatal) {
  EXPECT_FALSE(ActivateAppWindow(Desktop(), "No such window anywhere", "", 0));
  // An id that names no window: every call copes (BadWindow is trapped).
  const WindowId gone = 0x7FFFFF0;
  EXPECT_FALSE(Desktop().BringToFront(gone));
  EXPECT_EQ(Desktop().WindowTitle(gone), "");
  EXPECT_EQ(Desktop().WindowClass(gone), "");
  EXPECT_EQ(Desktop().WindowProcessId(gone), 0u);
  EXPECT_FALSE(Desktop().IsMinimized(gone));
  Desktop().Restore(gone);
}

TEST_F(X11DesktopTest, ScriptTypesIntoTheEditorAndLocksComeBack) {
  const std::string path = Dir() + "/typed.txt";
  const MousepadWindow editor = mousepad_->Open("typed.txt", "");
  const std::string& title = editor.title;
  ASSERT_NE(editor.window, 0u) << title;
  const ActivatedWindow a = ActivateAppWindow(Desktop(), title, "", 0);
  ASSERT_TRUE(a);
  // The new window puts its keyboard focus into its text view by itself.
  WaitForTextFocus(Desktop(), title, a.target);

  // Caps Lock on: letters still come out as written, and the lock stays on.
  Desktop().KeyDown(vk::kCapital);
  Desktop().KeyUp(vk::kCapital);
  ASSERT_TRUE(WaitUntil([&] { return Desktop().LockOn(vk::kCapital); }, 2000));
  SendKeyScript(Desktop(),
                "abc XYZ 123 !@#$ {%}{^}{+}{~}{{}{}}{(}{)} []\\;',./<>?:\"|_-=`~"
                "\x8C\xA9\x8F\x6F\x82\xB5\xB1{TAB}(ab){LEFT 2}^{END}{BS}x");
  EXPECT_TRUE(Desktop().LockOn(vk::kCapital));
  Desktop().KeyDown(vk::kCapital);
  Desktop().KeyUp(vk::kCapital);
  EXPECT_TRUE(WaitUntil([&] { return !Desktop().LockOn(vk::kCapital); }, 2000));

  SendKeyScript(Desktop(), "^s");
  const std::string expected =
      "abc XYZ 123 !@#$ %^+~{}() []\\;',./<>?:\"|_-=`\n"
      "\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97\xEF\xBD\xB1\ta" "x";  // 見出しｱ, tab, "ab" less its last letter, x
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == expected; }, 5000))
      << "saved: [" << ReadFile(path) << "]";
  Session().Stop(editor.pid);
}

// On a Japanese keyboard layout the punctuation sits on other keys (and on
// keys a US layout lacks); the layout lookup follows the server's keymap.
TEST_F(X11DesktopTest, ScriptTypesPunctuationOnAJapaneseLayout) {
  if (!X11Session::MissingTools({"setxkbmap"}).empty())
    KIVRA_SKIP_WITHOUT_X11("setxkbmap not installed");
  const std::string path = Dir() + "/typed-jp.txt";
  const MousepadWindow editor = mousepad_->Open("typed-jp.txt", "");
  const std::string& title = editor.title;
  ASSERT_NE(editor.window, 0u) << title;
  ASSERT_EQ(Shell("setxkbmap -layout jp && echo ok"), "ok");
  struct Restore {
    ~Restore() { Shell("setxkbmap -layout us"); }
  } restoreLayout;
  const ActivatedWindow a = ActivateAppWindow(Desktop(), title, "", 0);
  ASSERT_TRUE(a);
  WaitForTextFocus(Desktop(), title, a.target);
  SendKeyScript(Desktop(), "a@b[c]d:e;f{^}g{~}h\\i|j`k{{}l{}}m{+}n*o=p_q-r\"s'tA1!2{(}3{)}");
  SendKeyScript(Desktop(), "^s");
  const std::string expected = "a@b[c]d:e;f^g~h\\i|j`k{l}m+n*o=p_q-r\"s'tA1!2(3)";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == expected; }, 5000))
      << "saved: [" << ReadFile(path) << "]";
  Session().Stop(editor.pid);
}

// Without a window manager there is no EWMH: the stacking comes from the
// window tree and activation is a raise plus the input focus.
TEST(X11DesktopWithoutWindowManager, ActivatesByRaiseAndFocus) {
  X11Session session;
  ASSERT_TRUE(session.Start(false)) << session.Error();
  auto desktop = CreateX11Desktop(nullptr, session.DisplayName().c_str());
  ASSERT_NE(desktop, nullptr);
  const std::string path = session.Home() + "/bare.txt";
  WriteFile(path, "");
  LaunchMousepad(session, path);
  WindowId w = 0;
  ASSERT_TRUE(WaitUntil([&] { return (w = FindTitled(*desktop, MousepadTitle(path))) != 0; }, 20000));
  EXPECT_TRUE(ActivateAppWindow(*desktop, "- Mousepad", "", 0));
  EXPECT_EQ(desktop->ForegroundWindow(), w);
  // The observer agrees on the focus.
  Display* d = XOpenDisplay(session.DisplayName().c_str());
  ASSERT_NE(d, nullptr);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  EXPECT_EQ(focus, w);
  XCloseDisplay(d);
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string missing = kivra::testing::X11Session::MissingTools(kivra::kTools);
  if (!missing.empty()) return kivra::testing::NoX11Session(missing);
  return RUN_ALL_TESTS();
}
