// The script stops at once when it may no longer go on, against the fake
// desktop whose foreground and user keys change in the middle of a script.
// Key log: D/U = key down/up with the virtual key in hex.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/fake_desktop.h"
#include "tests/support/fake_ports.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

constexpr uint32_t kEditorPid = 10, kOtherPid = 20;


// An editor (the target), another window of the editor's process (its find
// dialog) and a window of someone else, with the editor in front.
struct World {
  FakeDesktop d;
  WindowId editor = d.AddWindow("notes.txt - Editor", kEditorPid).id;
  WindowId findDialog = d.AddWindow("Find", kEditorPid).id;
  WindowId other = d.AddWindow("Mail", kOtherPid).id;
  KeyTarget target{editor, kEditorPid};
  int downs = 0;

  World() {
    d.SetForeground(editor);
    d.onKeyDown = [this](uint8_t) { ++downs; };
  }
  // Runs `change` once, when the given number of keys has gone down.
  void After(int keys, std::function<void(World&)> change) {
    d.onKeyDown = [this, keys, change](uint8_t) {
      if (++downs == keys) change(*this);
    };
  }
};

struct StopCase {
  const char* name;
  const char* script;
  int keysBefore;  // keys down before the world changes
  std::function<void(World&)> change;
  ScriptStatus status;
  const char* sent;
};

class StopsAtOnce : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopsAtOnce, NothingMoreGoesOutAndNoKeyStaysDown) {
  const StopCase& c = GetParam();
  World w;
  w.After(c.keysBefore, c.change);
  EXPECT_EQ(SendKeyScript(w.d, c.script, w.target), c.status);
  EXPECT_EQ(w.d.KeyLog(), c.sent);
  EXPECT_TRUE(w.d.KeysHeld().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StopsAtOnce,
    ::testing::Values(
        // The user switches to another application during the repeats: the
        // key already down is released, the Ctrl of the chord too.
        StopCase{"FocusToAnotherProcess", "^{DOWN 10000}", 3,
                 [](World& w) { w.d.SetForeground(w.other); }, ScriptStatus::kFocusLeft,
                 "D11 D28 U28 D28 U28 U11"},
        // A window of the target's own process (its find dialog) is the target.
        StopCase{"FocusToTheTargetsDialog", "{DOWN 3}x", 1,
                 [](World& w) { w.d.SetForeground(w.findDialog); }, ScriptStatus::kDone,
                 "D28 U28 D28 U28 D28 U28 D58 U58"},
        StopCase{"EscapePressed", "^{DOWN 10000}", 2,
                 [](World& w) { w.d.userKeys = {true, true}; }, ScriptStatus::kEscape,
                 "D11 D28 U28 U11"},
        StopCase{"UserPressesAKey", "abc", 1,
                 [](World& w) { w.d.userKeys = {true, false}; }, ScriptStatus::kUserKey,
                 "D41 U41"},
        // Kivra's own message box coming up takes the focus from the editor.
        StopCase{"FocusToAWindowOfNoKnownProcess", "ab", 1,
                 [](World& w) { w.d.SetForeground(w.d.AddWindow("Kivra").id); },
                 ScriptStatus::kFocusLeft, "D41 U41"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyGate, NothingIsSentWhenTheScriptCannotStart) {
  World w;
  w.d.capsLock = true;
  w.d.SetForeground(w.other);
  EXPECT_EQ(SendKeyScript(w.d, "abc", w.target), ScriptStatus::kFocusLeft);
  w.d.SetForeground(w.editor);
  w.d.userKeys.anyHeld = true;
  EXPECT_EQ(SendKeyScript(w.d, "abc", w.target), ScriptStatus::kUserKey);
  // Not even the lock keys were touched.
  EXPECT_EQ(w.d.KeyLog(), "");
  EXPECT_TRUE(w.d.capsLock);
}

TEST(KeyGate, LocksComeBackWhenTheScriptIsStopped) {
  World w;
  w.d.capsLock = true;
  w.d.kanaLock = true;
  w.After(4, [](World& x) { x.d.SetForeground(x.other); });  // the lock taps count
  EXPECT_EQ(SendKeyScript(w.d, "{DOWN 50}", w.target), ScriptStatus::kFocusLeft);
  // Kana and Caps off, two keys (the second released at once), both back on.
  EXPECT_EQ(w.d.KeyLog(), "D15 U15 D14 U14 D28 U28 D28 U28 D14 U14 D15 U15");
  EXPECT_TRUE(w.d.capsLock);
  EXPECT_TRUE(w.d.kanaLock);
}

TEST(KeyGate, ForegroundOfNoWindowIsWaitedForBeforeItCounts) {
  // The window manager passes through "no window" while a dialog opens.
  World w;
  int pumpsWithout = 0;
  w.After(1, [&](World& x) {
    x.d.SetForeground(0);
    x.d.onPump = [&] {
      if (++pumpsWithout == 20) x.d.SetForeground(x.findDialog);
    };
  });
  EXPECT_EQ(SendKeyScript(w.d, "ab", w.target), ScriptStatus::kDone);
  EXPECT_EQ(w.d.KeyLog(), "D41 U41 D42 U42");

  // One that stays without a window stops the script once the wait is over.
  World v;
  v.After(1, [](World& x) { x.d.SetForeground(0); });
  const int64_t before = v.d.NowMs();
  EXPECT_EQ(SendKeyScript(v.d, "ab", v.target), ScriptStatus::kFocusLeft);
  EXPECT_GE(v.d.NowMs() - before, kForegroundSettleMs);
  EXPECT_EQ(v.d.KeyLog(), "D41 U41");
}

TEST(KeyGate, EveryPressIsCheckedUnderTheFocusLock) {
  // The foreground check and the key must see the same window: the desktop
  // asks the gate right before each press, under its lock; the check is
  // taken away again once the key is out.
  World w;
  EXPECT_EQ(SendKeyScript(w.d, "^{DOWN 3}", w.target), ScriptStatus::kDone);
  EXPECT_EQ(w.d.checksUnderLock, 4);
  EXPECT_FALSE(w.d.focusLocked);
  EXPECT_FALSE(w.d.HasPressCheck());
}

// The focus moving after the gate's own look and before the press: the
// desktop's check under the lock holds the key back, and the operation
// stops there for good, later scripts included.
TEST(KeyGate, FocusMovedJustBeforeThePressHoldsItBackAndEveryLaterScript) {
  World w;
  KeyGate gate(w.d, w.target);
  int presses = 0;
  w.d.beforePress = [&] {
    if (++presses == 3) w.d.SetForeground(w.other);
  };
  EXPECT_EQ(SendKeyScript(gate, "^ab"), ScriptStatus::kFocusLeft);
  w.d.SetForeground(w.editor);
  EXPECT_EQ(SendKeyScript(gate, "cd"), ScriptStatus::kFocusLeft);
  EXPECT_EQ(w.d.KeyLog(), "D11 D41 U41 U11 -42");
  EXPECT_TRUE(w.d.KeysHeld().empty());

  // A character without a key is held back the same way.
  World v;
  KeyGate charGate(v.d, v.target);
  v.d.beforePress = [&] { v.d.SetForeground(v.other); };
  EXPECT_EQ(SendKeyScript(charGate, "\x82\xa0"), ScriptStatus::kFocusLeft);
  EXPECT_EQ(v.d.KeyLog(), "-C");
}

// A tap of a key of the user's between two scripts, during the pause.
TEST(KeyGate, APauseWatchesTheKeyboardAndTheStopLasts) {
  World w;
  KeyGate gate(w.d, w.target);
  testing::FakeWaiter clock;
  EXPECT_EQ(SendKeyScript(gate, "a"), ScriptStatus::kDone);
  clock.onWait = [&](int64_t now) { w.d.userKeys.escapeHeld = w.d.userKeys.anyHeld = now >= 20 && now < 40; };
  EXPECT_FALSE(gate.Pause(clock, 100));
  EXPECT_EQ(gate.Reason(), ScriptStatus::kEscape);
  EXPECT_LT(clock.now, 40);
  EXPECT_EQ(SendKeyScript(gate, "b"), ScriptStatus::kEscape);
  EXPECT_EQ(w.d.KeyLog(), "D41 U41");
}

TEST(KeyGate, WithoutATargetAnyForegroundWillDo) {
  World w;
  w.After(1, [](World& x) { x.d.SetForeground(x.other); });
  EXPECT_EQ(SendKeyScript(w.d, "ab"), ScriptStatus::kDone);
  EXPECT_EQ(w.d.KeyLog(), "D41 U41 D42 U42");
}

TEST(KeyTarget, TheWindowOrAWindowOfItsProcess) {
  FakeDesktop d;
  const WindowId a = d.AddWindow("A", 5).id;
  const WindowId a2 = d.AddWindow("A dialog", 5).id;
  const WindowId b = d.AddWindow("B", 6).id;
  const WindowId unknown = d.AddWindow("C").id;
  struct Case {
    WindowId front, target;
    uint32_t process;
    bool inFront;
  } cases[] = {
      {a, a, 5, true},  {a2, a, 5, true},         {b, a, 5, false},
      {0, a, 5, false}, {unknown, a, 0, false},   {a2, a, 0, false},
      {unknown, unknown, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BelongsToTarget(d, KeyTarget{c.target, c.process}, c.front), c.inFront)
        << c.front << " " << c.target << " " << c.process;
  }
}

// ---- activation and the user's held keys ----

TEST(ActivationWaitsForHeldKeys, TheWindowComesForwardOnlyOnceTheyAreReleased) {
  World w;
  w.d.SetForeground(w.other);
  w.d.userKeys.anyHeld = true;  // Shift of a Shift+click
  size_t requestsWhileHeld = 0;
  int pumps = 0;
  w.d.onPump = [&] {
    requestsWhileHeld = w.d.frontRequests.size();
    if (++pumps == 30) w.d.userKeys.anyHeld = false;
  };
  const ActivatedWindow a = ActivateAppWindow(w.d, "notes.txt - Editor", "", 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(requestsWhileHeld, 0u) << "the target came forward while a key was held";
  EXPECT_EQ(a.target.window, w.editor);
  EXPECT_EQ(a.target.processId, kEditorPid);
  EXPECT_EQ(w.d.ForegroundWindow(), w.editor);
}

TEST(ActivationWaitsForHeldKeys, KeysHeldThroughoutLeaveTheForegroundAlone) {
  World w;
  w.d.SetForeground(w.other);
  w.d.userKeys.anyHeld = true;
  const int64_t before = w.d.NowMs();
  const ActivatedWindow a = ActivateAppWindow(w.d, "notes.txt - Editor", "", 0);
  EXPECT_FALSE(a);
  EXPECT_EQ(a.status, ActivationStatus::kKeysHeld);
  EXPECT_GE(w.d.NowMs() - before, kKeyReleaseTimeoutMs);
  EXPECT_TRUE(w.d.frontRequests.empty());
  EXPECT_EQ(w.d.ForegroundWindow(), w.other);
  EXPECT_EQ(a.target.window, 0u);
}

TEST(ActivationWaitsForHeldKeys, ReasonsOfFailure) {
  World w;
  EXPECT_EQ(ActivateAppWindow(w.d, "No such window", "", 0).status, ActivationStatus::kNotFound);
  w.d.Find(w.other)->refusesFront = true;
  EXPECT_EQ(ActivateAppWindow(w.d, "Mail", "", 0).status, ActivationStatus::kRefused);
  w.d.Find(w.other)->refusesFront = false;
  w.d.Find(w.other)->pumpsUntilFront = -1;
  EXPECT_EQ(ActivateAppWindow(w.d, "Mail", "", 0).status, ActivationStatus::kTimedOut);
  // By id: the program's own window coming back.
  const ActivatedWindow own = ActivateWindow(w.d, w.findDialog);
  ASSERT_TRUE(own);
  EXPECT_EQ(own.target.window, w.findDialog);
  EXPECT_EQ(ActivateWindow(w.d, 0).status, ActivationStatus::kNotFound);
}

}  // namespace
}  // namespace kivra
