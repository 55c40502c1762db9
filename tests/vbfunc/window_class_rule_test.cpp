// The class rule: a "- Name" target finds an editor whose title no title
// rule can find, and only then.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_desktop.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

struct NamedClassCase {
  const char* requested;
  const char* named;
};

class NamedClass : public ::testing::TestWithParam<NamedClassCase> {};

TEST_P(NamedClass, IsTheTextAfterTheDash) {
  EXPECT_EQ(ClassNamedByTitle(GetParam().requested), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, NamedClass,
    ::testing::Values(NamedClassCase{"- KWrite", "KWrite"}, NamedClassCase{"-Emacs", "Emacs"},
                      NamedClassCase{"-  FeatherPad \t", "FeatherPad"},
                      NamedClassCase{"- ", ""}, NamedClassCase{"-", ""},
                      NamedClassCase{"KWrite", ""},        // no dash: a prefix target
                      NamedClassCase{" - KWrite", ""},     // a blank first: no dash form
                      NamedClassCase{"\x81|KWrite", ""},  // a full-width dash is no dash
                      NamedClassCase{"", ""}));

// Windows as measured on Debian 12 (title, WM_CLASS class).
struct EditorWindow {
  const char* title;
  const char* cls;
};
const EditorWindow kKWrite{"doc.txt  \x81\x5C KWrite", "kwrite"};  // an em dash before the name
const EditorWindow kEmacs{"doc.txt - GNU Emacs at host", "Emacs"};
const EditorWindow kFeatherPad{"/d/doc.txt", "FeatherPad"};
const EditorWindow kMousepad{"/d/doc.txt - Mousepad", "Mousepad"};

WindowId Add(FakeDesktop& d, const EditorWindow& e) {
  FakeWindow& w = d.AddWindow(e.title);
  w.className = e.cls;
  return w.id;
}

TEST(ClassRule, FindsEditorsNoTitleRuleCanFindIgnoringLetterCase) {
  FakeDesktop d;
  const WindowId kwrite = Add(d, kKWrite);
  const WindowId emacs = Add(d, kEmacs);
  const WindowId featherpad = Add(d, kFeatherPad);
  Add(d, kMousepad);
  EXPECT_TRUE(ActivateAppWindow(d, "- KWrite", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), kwrite);
  EXPECT_TRUE(ActivateAppWindow(d, "- Emacs", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), emacs);
  EXPECT_TRUE(ActivateAppWindow(d, "- featherpad", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), featherpad);
}

TEST(ClassRule, TheTitleRulesWinWhereTheyFindAWindow) {
  FakeDesktop d;
  // A window of class Mousepad with another title is above the one whose
  // title ends with "- Mousepad": the title wins.
  const WindowId titled = Add(d, kMousepad);
  FakeWindow& other = d.AddWindow("Find and Replace");
  other.className = "Mousepad";
  EXPECT_TRUE(ActivateAppWindow(d, "- Mousepad", "", 0));
  EXPECT_EQ(d.ForegroundWindow(), titled);

  // A window whose title ends with "- Emacs" wins over the class.
  FakeDesktop e;
  Add(e, kEmacs);
  const WindowId suffix = e.AddWindow("notes - Emacs").id;
  EXPECT_TRUE(ActivateAppWindow(e, "- Emacs", "", 0));
  EXPECT_EQ(e.ForegroundWindow(), suffix);
}

TEST(ClassRule, TopmostOfTheClassIsTaken) {
  FakeDesktop d;
  Add(d, kFeatherPad);
  const WindowId upper = Add(d, EditorWindow{"/d/other.txt", "FeatherPad"});
  EXPECT_EQ(FindWindowByNamedClass(d, "- FeatherPad"), upper);
}

TEST(ClassRule, OnlyTheDashFormNamesAClass) {
  FakeDesktop d;
  Add(d, kKWrite);
  EXPECT_FALSE(ActivateAppWindow(d, "KWrite", "", 0));  // a prefix target stays one
  EXPECT_FALSE(ActivateAppWindow(d, "- Kate", "", 0));
  EXPECT_FALSE(ActivateAppWindow(d, "- ", "", 0));
  EXPECT_TRUE(d.frontRequests.empty());
  // A window without a class is never found by it.
  FakeDesktop none;
  none.AddWindow("doc.txt");
  EXPECT_EQ(FindWindowByNamedClass(none, "- "), 0u);
  EXPECT_EQ(FindWindowByNamedClass(none, "- x"), 0u);
}

}  // namespace
}  // namespace kivra
