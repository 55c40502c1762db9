// Finding and activating a window, against the fake desktop.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_desktop.h"
#include "tests/support/param_names.h"
#include "vbfunc/activate_app_window.h"

namespace kivra {
namespace {

struct TitleCase {
  const char* requested;
  const char* windowTitle;
  bool match;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TitleCase. The titles hold raw double-byte text and control characters, hence the escaping.
void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << '"' << testing::Escaped(c.requested) << "\" in \"" << testing::Escaped(c.windowTitle)
      << "\": " << (c.match ? "match" : "no match");
}

class TitleRules : public ::testing::TestWithParam<TitleCase> {};

// MatchWindowProc alone: the prefix rule, then the dash-suffix rule.
TEST_P(TitleRules, MatchWindowProcDecides) {
  FakeDesktop d;
  const WindowId w = d.AddWindow(GetParam().windowTitle).id;
  TApp app;
  app.title = GetParam().requested;
  // The result tells an enumeration whether to go on: false means that the window matched and was
  // stored in app.window, true that the next one should be tried.
  const bool goOn = MatchWindowProc(d, w, &app);
  EXPECT_EQ(!goOn, GetParam().match);
  EXPECT_EQ(app.window, GetParam().match ? w : 0);
}

// Blanks and control characters at the end are ignored by the suffix rule on both sides, so "-
// Editor\t" fits "a - Editor\r". The prefix rule trims nothing: "Editor " does not fit "Editor". A
// request with a leading dash still goes through the prefix rule, which is why "- Editor" fits "-
// Editor 2" but not "notes.txt - Editor 2".
INSTANTIATE_TEST_SUITE_P(
    Examples, TitleRules,
    ::testing::Values(
        TitleCase{"Editor", "Editor", true},
        TitleCase{"Editor", "Editor - notes.txt", true},
        TitleCase{"Editor", "editor - notes.txt", false},
        TitleCase{"Editor", "My Editor", false},
        TitleCase{"- Editor", "notes.txt - Editor", true},
        TitleCase{"- Editor", "notes.txt - Editor  ", true},
        TitleCase{"- Editor ", "notes.txt - Editor", true},
        TitleCase{"- Editor", "notes.txt - Editor 2", false},
        TitleCase{"- Editor", "- Editor 2", true},
        // More edges.
        TitleCase{"Editor ", "Editor", false},
        TitleCase{"- Editor", "Editor", false},
        TitleCase{"- Editor", "x - editor", false},
        TitleCase{"  ", "  Editor", true},
        TitleCase{"  ", "Editor  ", false},
        TitleCase{"\x81|Editor", "a\x81|Editor", false},  // a full-width dash does not enable the suffix rule
        TitleCase{"-", "anything -", true},
        TitleCase{"- Mousepad", "*/tmp/\x8C\xA9.txt - Mousepad", true},
        TitleCase{"Editor\t", "Editor\t", true},
        TitleCase{"- Editor\t", "a - Editor\r", true}),
    [](const ::testing::TestParamInfo<TitleCase>& info) {
      // GoogleTest wants a unique name for each case, made of letters, digits and underscores, so
      // the index goes in along with the titles.
      return testing::CaseName(info.index, std::string(info.param.requested) + " in " +
                                               info.param.windowTitle);
    });

// The window's title has 300 bytes. A request of 255 finds no match though the title begins with
// it, while one of 254 does: no more than 254 bytes of a title take part.
TEST(MatchWindowProc, TitleLongerThanWhatIsReadNeverMatchesByPrefix) {
  FakeDesktop d;
  const std::string longTitle(300, 'x');
  const WindowId w = d.AddWindow(longTitle).id;
  TApp app;
  app.title = std::string(255, 'x');
  EXPECT_TRUE(MatchWindowProc(d, w, &app));
  app.title = std::string(254, 'x');
  EXPECT_FALSE(MatchWindowProc(d, w, &app));
}

// With an empty title the process id alone decides, so a window without a title can be found as
// well.
TEST(MatchWindowProc, ProcessModeWhenTitleIsEmpty) {
  FakeDesktop d;
  const WindowId unknown = d.AddWindow("no pid", 0).id;
  const WindowId w = d.AddWindow("", 4242).id;
  TApp app;
  app.processId = 4242;
  EXPECT_FALSE(MatchWindowProc(d, w, &app));
  EXPECT_EQ(app.window, w);
  TApp none;  // process id 0 matches no window, not the first one without a pid
  EXPECT_TRUE(MatchWindowProc(d, unknown, &none));
}

// Each added window lies above the earlier ones, and the search goes from the top down: it passes
// "Other" and stops at "Editor - a.txt".
TEST(ActivateAppWindow, UpperOfTwoPrefixMatchesWins) {
  FakeDesktop d;
  d.AddWindow("Editor - b.txt");
  const WindowId upper = d.AddWindow("Editor - a.txt").id;
  d.AddWindow("Other");  // on top, no match
  EXPECT_TRUE(ActivateAppWindow(d, "Editor", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), upper);
}

// "editor" reaches "EDITOR" through the exact lookup, which ignores case. The prefix rule does
// not, as the "editor - notes.txt" row above shows.
TEST(ActivateAppWindow, ExactTitleInAnyCaseIsFoundBeforeThePrefixRules) {
  FakeDesktop d;
  const WindowId exact = d.AddWindow("EDITOR").id;
  d.AddWindow("Editor - a.txt");  // higher, matches by prefix
  EXPECT_TRUE(ActivateAppWindow(d, "editor", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), exact);
}

TEST(ActivateAppWindow, ClassNameNarrowsTheExactLookup) {
  FakeDesktop d;
  FakeWindow& a = d.AddWindow("Pad");
  a.className = "Mousepad";
  // The wanted window lies below the other "Pad", so the class must decide and not the stacking
  // order. Its id is copied before the next AddWindow, so nothing depends on the reference `a`
  // after that.
  const WindowId wanted = a.id;
  d.AddWindow("Pad").className = "Other";
  EXPECT_TRUE(ActivateAppWindow(d, "", "mousepad", 0));
  EXPECT_EQ(d.ForegroundWindow(), wanted);
}

TEST(ActivateAppWindow, BothEmptyUsesTheProcessId) {
  FakeDesktop d;
  d.AddWindow("a", 10);
  const WindowId w = d.AddWindow("b", 20).id;
  d.AddWindow("c", 30);
  // Counting starts here, so that the check below covers the activation alone.
  d.titleReads = 0;
  EXPECT_TRUE(ActivateAppWindow(d, "", "", 20));
  EXPECT_EQ(d.ForegroundWindow(), w);
  EXPECT_EQ(d.titleReads, 0);  // no title lookup in process mode
}

TEST(ActivateAppWindow, MinimisedWindowIsRestoredBeforeItIsBroughtToFront) {
  FakeDesktop d;
  FakeWindow& f = d.AddWindow("Editor");
  f.minimized = true;
  const WindowId w = f.id;
  EXPECT_TRUE(ActivateAppWindow(d, "Editor", "", 0));
  ASSERT_EQ(d.restored.size(), 1u);
  EXPECT_EQ(d.restored[0], w);
  EXPECT_FALSE(d.IsMinimized(w));

  // The counterpart: a window that is not minimised must not be restored.
  FakeDesktop shown;
  shown.AddWindow("Editor");
  EXPECT_TRUE(ActivateAppWindow(shown, "Editor", "", 0));
  EXPECT_TRUE(shown.restored.empty());
}

TEST(ActivateAppWindow, NoMatchGivesFalseAndTouchesNothing) {
  FakeDesktop d;
  d.AddWindow("Something");
  EXPECT_FALSE(ActivateAppWindow(d, "Editor", "", 0));
  EXPECT_TRUE(d.frontRequests.empty());
  // Both names are empty, so this goes by process id, and 99 belongs to no window.
  EXPECT_FALSE(ActivateAppWindow(d, "", "", 99));
}

// A refusal is final, so no time is spent pumping. The one restore shows that a minimised window
// is restored before the foreground request, and that a refusal doesn't prevent it.
TEST(ActivateAppWindow, RefusedForegroundGivesFalseAtOnce) {
  FakeDesktop d;
  FakeWindow& f = d.AddWindow("Editor");
  f.refusesFront = true;
  f.minimized = true;
  EXPECT_FALSE(ActivateAppWindow(d, "Editor", "", 0));
  EXPECT_EQ(d.pumpSteps, 0);
  EXPECT_EQ(d.restored.size(), 1u);
}

TEST(ActivateAppWindow, WaitPumpsUntilTheWindowArrives) {
  FakeDesktop d;
  FakeWindow& f = d.AddWindow("Editor");
  // The fake brings the window forward at the seventh pump. Exactly seven are expected, so the
  // wait must look again after each pump and end at once.
  f.pumpsUntilFront = 7;
  const WindowId w = f.id;
  int pumpedWhileWaiting = 0;
  d.onPump = [&] { ++pumpedWhileWaiting; };
  EXPECT_TRUE(ActivateAppWindow(d, "Editor", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), w);
  EXPECT_EQ(pumpedWhileWaiting, 7);
}

// A value of -1 means that the window never comes. Time here is the fake's own and moves by
// kMsPerPump with each pump, so the wait may overshoot the limit by one step at most.
TEST(ActivateAppWindow, WaitIsBoundedWhenTheWindowNeverArrives) {
  FakeDesktop d;
  d.AddWindow("Editor").pumpsUntilFront = -1;
  EXPECT_FALSE(ActivateAppWindow(d, "Editor", "", 0));
  EXPECT_GE(d.NowMs(), kActivationTimeoutMs);
  EXPECT_LE(d.NowMs(), kActivationTimeoutMs + FakeDesktop::kMsPerPump);
}

TEST(ActivateAppWindow, AlreadyInFrontReturnsWithoutWaiting) {
  FakeDesktop d;
  const WindowId w = d.AddWindow("Kivra\x82\x58\x82\x54").id;
  // This must come before the activation: with the window already in front, the first look
  // succeeds and no pump is needed. The title goes on after "Kivra", so the prefix rule finds it.
  d.SetForeground(w);
  EXPECT_TRUE(ActivateAppWindow(d, "Kivra", "", 0));
  EXPECT_EQ(d.pumpSteps, 0);
}

}  // namespace
}  // namespace kivra
