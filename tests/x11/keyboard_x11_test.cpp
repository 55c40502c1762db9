// The user's keyboard on a real X server (Xvfb + openbox, real mousepad
// windows): keys the user holds, focus taken away and Escape in the middle
// of a script, and a sender killed mid-script. What happened is read back
// by independent routes: xdotool, window titles (mousepad marks a changed
// document with "*"), saved files, and the server's own key state and
// keymap through a connection of the test's.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_error_trap.h"
#include "tests/support/hand_on_keyboard.h"
#include "tests/support/mousepad_suite.h"
#include "tests/support/mousepad_window.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"

extern char** environ;

namespace kivra {
namespace {

using testing::MousepadSuite;
using testing::MousepadWindow;
using testing::ReadFile;
using testing::WaitUntil;
using testing::X11Session;

// Runs a command to its end; true when it exited with 0.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }


// The observer's own connection to the server.
struct Observer {
  Display* d = nullptr;
  explicit Observer(const std::string& name) : d(XOpenDisplay(name.c_str())) {}
  ~Observer() {
    if (d != nullptr) XCloseDisplay(d);
  }
  // Keycodes the server has down.
  std::vector<int> KeysDown() const {
    char keys[32] = {};
    XQueryKeymap(d, keys);
    std::vector<int> down;
    for (int kc = 0; kc < 256; ++kc)
      if (keys[kc / 8] & (1 << (kc % 8))) down.push_back(kc);
    return down;
  }
  std::vector<KeySym> Keymap() const {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(d, &min, &max);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    std::vector<KeySym> syms(map, map + (max - min + 1) * per);
    XFree(map);
    return syms;
  }
  bool CapsLockOn() const {
    XkbStateRec state{};
    XkbGetState(d, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
  }
};

class KeyboardX11Test : public MousepadSuite {
 protected:

  // Opens `name` (with `text`) in a mousepad of its own; its title.
  static std::string OpenEditor(const std::string& name, const std::string& text, pid_t* pid) {
    const MousepadWindow editor = mousepad_->Open(name, text);
    *pid = editor.pid;
    EXPECT_NE(editor.window, 0u) << editor.title;
    return editor.title;
  }
  // Saves what the editor shows and closes it: an editor killed with a
  // changed document brings it back at its next start, in other tests.
  static void SaveAndStop(const std::string& title, pid_t pid) {
    if (FindTitled("*" + title) != 0) {
      const ActivatedWindow a = ActivateAppWindow(Desktop(), "*" + title, "", 0);
      EXPECT_TRUE(a);
      // Ctrl+S until it is saved: a window just activated may not take keys yet.
      for (int tries = 0; tries < 10 && FindTitled(title) == 0; ++tries) {
        SendKeyScript(Desktop(), "^s", a.target);
        WaitUntil([&] { return FindTitled(title) != 0; }, 500);
      }
      EXPECT_NE(FindTitled(title), 0u) << "not saved: " << title;
    }
    Session().Stop(pid);
  }
};

// A click with Shift held: the jump waits for Shift to be let go before the
// editor comes forward, so Ctrl+Home is not Ctrl+Shift+Home and nothing is
// selected; the text lands at the heading.
TEST_F(KeyboardX11Test, ShiftHeldDuringAJumpLandsOnTheHeading) {
  pid_t editor = 0, other = 0;
  const std::string title = OpenEditor("shift.txt", "one\ntwo\nthree\n", &editor);
  const std::string otherTitle = OpenEditor("shift-other.txt", "", &other);
  ASSERT_TRUE(ActivateAppWindow(Desktop(), otherTitle, "", 0));

  // The user lets go of Shift while the activation waits (its 25th round).
  int rounds = 0;
  const auto desktop = CreateX11Desktop([&] {
    if (++rounds == 25) Shell("xdotool keyup shift");
  }, Session().DisplayName().c_str());
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(Shell("xdotool keydown shift"));
  const ActivatedWindow a = ActivateAppWindow(*desktop, title, "", 0);
  ASSERT_TRUE(a) << static_cast<int>(a.status);
  EXPECT_GE(rounds, 25) << "the window came forward while Shift was held";
  WaitForTextFocus(*desktop, title, a.target);
  EXPECT_EQ(SendKeyScript(*desktop, "^{END}^{HOME}{DOWN 2}>>", a.target), ScriptStatus::kDone);
  EXPECT_EQ(SendKeyScript(*desktop, "^s", a.target), ScriptStatus::kDone);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(Dir() + "/shift.txt") == "one\ntwo\n>>three\n"; }, 5000))
      << "saved: [" << ReadFile(Dir() + "/shift.txt") << "]";
  SaveAndStop(title, editor);
  SaveAndStop(otherTitle, other);
}

// Keys held longer than the activation waits: the editor is not brought
// forward and nothing is typed.
TEST_F(KeyboardX11Test, KeyHeldThroughoutLeavesTheTargetAlone) {
  pid_t editor = 0, other = 0;
  const std::string title = OpenEditor("held.txt", "", &editor);
  const std::string otherTitle = OpenEditor("held-other.txt", "", &other);
  ASSERT_TRUE(ActivateAppWindow(Desktop(), otherTitle, "", 0));
  ASSERT_TRUE(Shell("xdotool keydown ctrl"));
  const ActivatedWindow a = ActivateAppWindow(Desktop(), title, "", 0);
  ASSERT_TRUE(Shell("xdotool keyup ctrl"));
  EXPECT_EQ(a.status, ActivationStatus::kKeysHeld);
  EXPECT_EQ(Desktop().WindowTitle(Desktop().ForegroundWindow()), otherTitle);
  Session().Stop(editor);
  Session().Stop(other);
}

// The user switches to another editor during the repeats: the script stops
// with the reason, and the other window received nothing.
TEST_F(KeyboardX11Test, FocusTakenAwayDuringRepeatsStopsTheScript) {
  pid_t editor = 0, other = 0;
  const std::string title = OpenEditor("target.txt", "", &editor);
  const std::string otherTitle = OpenEditor("bystander.txt", "", &other);
  const WindowId bystander = FindTitled(otherTitle);
  const ActivatedWindow a = ActivateAppWindow(Desktop(), title, "", 0);
  ASSERT_TRUE(a);
  WaitForTextFocus(Desktop(), title, a.target);
  // The user switches windows right before the 200th key.
  testing::HandOnTheKeyboard hand(Desktop());
  hand.atKey = 200;
  hand.act = [&] { EXPECT_TRUE(Shell("xdotool windowactivate --sync " + std::to_string(bystander))); };
  EXPECT_EQ(SendKeyScript(hand, "{x 3000}", a.target), ScriptStatus::kFocusLeft);
  EXPECT_EQ(hand.downs, 200);
  EXPECT_TRUE(Observer(Session().DisplayName()).KeysDown().empty());
  SaveAndStop(title, editor);
  EXPECT_EQ(ReadFile(Dir() + "/target.txt"), std::string(199, 'x'));
  // The bystander holds only what the test types into it now: a key of the
  // script that reached it would have come before.
  const ActivatedWindow b = ActivateAppWindow(Desktop(), otherTitle, "", 0);
  ASSERT_TRUE(b);
  WaitForTextFocus(Desktop(), otherTitle, b.target);
  SendKeyScript(Desktop(), "Q", b.target);
  SaveAndStop(otherTitle, other);
  EXPECT_EQ(ReadFile(Dir() + "/bystander.txt"), "Q") << "typed into the other window";
}

// The pause after a chord comes once the script has let go of Ctrl and Alt:
// whenever the sender lets events run, none of its modifiers is down, so a
// key the user types then stays a plain key, and a kill then leaves none
// pressed.
TEST_F(KeyboardX11Test, NoModifierIsDownWhileTheSenderPauses) {
  pid_t editor = 0;
  const std::string title = OpenEditor("chords.txt", "one two\n", &editor);
  Observer observer(Session().DisplayName());
  ASSERT_NE(observer.d, nullptr);
  const int ctrl = XKeysymToKeycode(observer.d, XK_Control_L);
  const int alt = XKeysymToKeycode(observer.d, XK_Alt_L);
  int pauses = 0, withModifier = 0;
  const auto desktop = CreateX11Desktop([&] {
    ++pauses;
    for (int kc : observer.KeysDown()) withModifier += kc == ctrl || kc == alt;
  }, Session().DisplayName().c_str());
  ASSERT_NE(desktop, nullptr);
  const ActivatedWindow a = ActivateAppWindow(*desktop, title, "", 0);
  ASSERT_TRUE(a);
  pauses = withModifier = 0;
  EXPECT_EQ(SendKeyScript(*desktop, "^{END}^{HOME}{RIGHT}^a{RIGHT}^{HOME}", a.target), ScriptStatus::kDone);
  EXPECT_GT(pauses, 0) << "no pause was taken";
  EXPECT_EQ(withModifier, 0) << "a modifier was down during " << withModifier << " pump steps";
  Session().Stop(editor);
}

// Escape ends even a braced count of ten thousand.
TEST_F(KeyboardX11Test, EscapeStopsABracedCount) {
  pid_t editor = 0;
  const std::string title = OpenEditor("escape.txt", std::string(200, '\n'), &editor);
  const ActivatedWindow a = ActivateAppWindow(Desktop(), title, "", 0);
  ASSERT_TRUE(a);
  WaitForTextFocus(Desktop(), title, a.target);
  // The user presses Escape right before the 100th key.
  testing::HandOnTheKeyboard hand(Desktop());
  hand.atKey = 100;
  hand.act = [] { EXPECT_TRUE(Shell("xdotool keydown Escape")); };
  const int64_t start = Desktop().NowMs();
  EXPECT_EQ(SendKeyScript(hand, "^{DOWN 10000}", a.target), ScriptStatus::kEscape);
  EXPECT_EQ(hand.downs, 100);
  EXPECT_TRUE(Shell("xdotool keyup Escape"));
  std::printf("[ figure ] ^{DOWN 10000} stopped by Escape after %lld ms\n",
              static_cast<long long>(Desktop().NowMs() - start));
  EXPECT_TRUE(WaitUntil([&] { return Observer(Session().DisplayName()).KeysDown().empty(); }, 2000));
  SaveAndStop(title, editor);
}

// Killed in the middle of a script: the sender ends through its event loop
// and the server has no key down, the keymap it had, and Caps Lock as the
// user left it.
class KillMidScript : public KeyboardX11Test, public ::testing::WithParamInterface<int> {};

TEST_P(KillMidScript, NoKeyStaysDownAndTheKeymapIsTheOriginal) {
  pid_t editor = 0;
  const std::string title = OpenEditor("killed-" + std::to_string(GetParam()) + ".txt", "", &editor);
  Observer observer(Session().DisplayName());
  ASSERT_NE(observer.d, nullptr);
  const std::vector<KeySym> keymapBefore = observer.Keymap();
  ASSERT_TRUE(Shell("xdotool key Caps_Lock"));
  ASSERT_TRUE(WaitUntil([&] { return observer.CapsLockOn(); }, 2000));

  const std::string status = Dir() + "/child-status-" + std::to_string(GetParam());
  const std::string child = KIVRA_SCRIPT_CHILD;
  const char* argv[] = {child.c_str(), title.c_str(), status.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  ASSERT_TRUE(WaitUntil([&] { return access((status + ".sending").c_str(), F_OK) == 0; }, 10000));
  // Well into the script: a keycode is lent for a character.
  EXPECT_TRUE(WaitUntil([&] { return observer.Keymap() != keymapBefore; }, 10000));
  ASSERT_EQ(kill(pid, GetParam()), 0);

  int exitStatus = 0;
  const bool ended = WaitUntil([&] { return waitpid(pid, &exitStatus, WNOHANG) == pid; }, 10000);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &exitStatus, 0);
  }
  EXPECT_TRUE(ended) << "the sender did not end";
  EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0) << "exit status " << exitStatus;
  EXPECT_EQ(ReadFile(status), "stopped");
  EXPECT_EQ(observer.KeysDown(), std::vector<int>{});
  EXPECT_EQ(observer.Keymap(), keymapBefore) << "a lent keycode was not given back";
  EXPECT_TRUE(observer.CapsLockOn()) << "Caps Lock was left off";
  ASSERT_TRUE(Shell("xdotool key Caps_Lock"));
  SaveAndStop(title, editor);
}

INSTANTIATE_TEST_SUITE_P(Signals, KillMidScript, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM  ? "SIGTERM"
                                              : info.param == SIGINT ? "SIGINT"
                                                                     : "SIGHUP");
                         });

// Killed outright (SIGKILL) while a keycode is lent and Caps Lock is off for
// the script: nothing of the sender runs, and the next start on the display
// puts back the keymap and the lock from what the sender wrote down.
TEST_F(KeyboardX11Test, TheNextStartGivesBackWhatAKilledSenderLeft) {
  pid_t editor = 0;
  const std::string title = OpenEditor("killed-9.txt", "", &editor);
  Observer observer(Session().DisplayName());
  ASSERT_NE(observer.d, nullptr);
  const std::vector<KeySym> keymapBefore = observer.Keymap();
  ASSERT_TRUE(Shell("xdotool key Caps_Lock"));
  ASSERT_TRUE(WaitUntil([&] { return observer.CapsLockOn(); }, 2000));

  const std::string status = Dir() + "/child-status-9";
  const std::string child = KIVRA_SCRIPT_CHILD;
  const char* argv[] = {child.c_str(), title.c_str(), status.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // The moment a keycode is lent (the script types a character without a key).
  const bool lent = WaitUntil([&] { return observer.Keymap() != keymapBefore; }, 10000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(lent) << "the sender never lent a keycode";
  EXPECT_FALSE(observer.CapsLockOn()) << "the script had not switched Caps Lock off";

  { const auto next = CreateX11Desktop(nullptr, Session().DisplayName().c_str()); }
  EXPECT_EQ(observer.Keymap(), keymapBefore) << "a lent keycode was not given back";
  EXPECT_TRUE(observer.CapsLockOn()) << "Caps Lock was left off";
  ASSERT_TRUE(Shell("xdotool key Caps_Lock"));
  for (int kc : observer.KeysDown())  // what the kill left pressed is the user's to release
    Shell("xdotool keyup " + std::to_string(kc));
  SaveAndStop(title, editor);
}

// Error traps nest: the inner one takes the errors of its own requests, the
// outer keeps what it had seen and does not see the inner one's.
TEST_F(KeyboardX11Test, ErrorTrapsNest) {
  Observer observer(Session().DisplayName());
  ASSERT_NE(observer.d, nullptr);
  const Window gone = 0x7FFFFF0;
  XWindowAttributes attrs;
  {
    x11::ErrorTrap outer(observer.d);
    {
      x11::ErrorTrap inner(observer.d);
      XGetWindowAttributes(observer.d, gone, &attrs);
      EXPECT_TRUE(inner.Failed());
    }
    EXPECT_FALSE(outer.Failed()) << "the inner trap's error leaked outward";
    XGetWindowAttributes(observer.d, gone, &attrs);
    {
      x11::ErrorTrap inner(observer.d);
      EXPECT_FALSE(inner.Failed()) << "the outer trap's error leaked inward";
    }
    EXPECT_TRUE(outer.Failed());
  }
  // The program's own handler is back: no trap is left installed.
  EXPECT_EQ(XSetErrorHandler(nullptr), XSetErrorHandler(nullptr));
}

}  // namespace
}  // namespace kivra
