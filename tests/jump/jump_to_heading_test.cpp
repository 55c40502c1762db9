// The jump, against the fake desktop, clipboard and waits. The shared log
// shows clipboard changes ([clear], [clip:…]), waits ([wait n]) and keys
// (D/U + virtual key) in the order they happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "jump/jump_to_heading.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "tests/support/system_file_writer.h"

namespace kivra {
namespace {

std::string S(const char* utf8) { return Utf8ToCp932(utf8); }

const char* const kSystemFile =
    "[待ち時間(msec)]\n700\n"
    "[飛び先指定]\n"
    "対象:Editor\n行頭:^{HOME}\n検索:^f\n繰返:{F3}\n後処:{ESC}\n終了:\n"
    "対象:知子の情報 32\n行頭:^{HOME}\n検索:^f\n繰返:{F3}\n終了:\n"
    "対象:NoSearch\n行頭:^{HOME}\n繰返:{F3}\n終了:\n"
    "[飛び先指定終了]\n";

// Keys of the Editor block, as logged.
const std::string kHead = "D11 D24 U24 U11";
const std::string kSearch = "D11 D46 U46 U11";
const std::string kRepeat = "D72 U72";
const std::string kAfter = "D1b U1b";

class JumpTest : public ::testing::Test {
 protected:
  JumpTest() : clipboard(desktop), waiter(desktop), sys(kSystemFile) {
    editor = desktop.AddWindow("Editor - doc.txt").id;
    kivra = desktop.AddWindow(S("Kivra９５")).id;
    desktop.SetForeground(kivra);
    clipboard.hasText = true;
    clipboard.text = "the user's text ✓";
  }

  // Jumps to `row` of `rows` and returns the log of what happened.
  std::string Jump(const std::vector<std::string>& rows, int row,
                   const std::string& target = "Editor", const std::string& title = "Editor",
                   int32_t waitTime = 700) {
    JumpContext ctx{desktop, clipboard, waiter, messages, sys.Path(), waitTime};
    desktop.ClearKeyLog();
    JumpToHeading(ctx, model, rows, row, target, title, [&](int r) {
      return r < static_cast<int>(rowItems.size()) ? rowItems[static_cast<size_t>(r)] : 1;
    });
    return desktop.KeyLog();
  }

  FakeDesktop desktop;
  testing::FakeClipboard clipboard;
  testing::FakeWaiter waiter;
  testing::RecordingMessages messages;
  testing::TempSystemFile sys;
  OutlineModel model;
  std::vector<int> rowItems;
  WindowId editor = 0, kivra = 0;
};

TEST_F(JumpTest, ThirdOccurrenceIsReachedByRepeatingTheSearch) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  EXPECT_EQ(Jump(rows, 3), "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch +
                               " [wait 1] " + kRepeat + " " + kRepeat + " " + kAfter +
                               " [wait 700] [clip:the user's text ✓]");
  EXPECT_EQ(desktop.ForegroundWindow(), editor);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(JumpTest, RowThatOnlyItselfContainsNeedsNoRepeat) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  EXPECT_EQ(Jump(rows, 1), "[clear] [clip:Setup notes] " + kHead + " [wait 1] " + kSearch +
                               " [wait 1] " + kAfter + " [wait 700] [clip:the user's text ✓]");
}

TEST_F(JumpTest, WithTheTreeShownTheSearchTextIsThePlainHeading) {
  model.TreeDiagramFlag = true;
  model.ItemTexts()[1] = S("序章");
  model.ItemTexts()[2] = S("序章");
  model.ItemTexts()[3] = S("本論");
  // Rows as shown, tree prefixes included; the count tests them as shown.
  const std::vector<std::string> rows = {S("┌序章"), S("├本論"), S("└序章")};
  rowItems = {1, 3, 2};
  const std::string log = Jump(rows, 2);
  EXPECT_EQ(log, "[clear] [clip:序章] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + kRepeat +
                     " " + kAfter + " [wait 700] [clip:the user's text ✓]");
}

TEST_F(JumpTest, ClipboardTargetGetsTheRowAsShownAndNoKeys) {
  model.TreeDiagramFlag = true;
  model.ItemTexts()[1] = S("序章");
  rowItems = {1};
  EXPECT_EQ(Jump({S("└序章")}, 0, S("クリップボード")), "[clear] [clip:└序章]");
  ASSERT_EQ(messages.beeps.size(), 1u);
  EXPECT_EQ(messages.beeps[0], Beep::Default);
  EXPECT_EQ(clipboard.text, "└序章");  // the user's text is not put back
  EXPECT_EQ(desktop.ForegroundWindow(), kivra);
}

TEST_F(JumpTest, MissingJumpScriptsAreReportedAndNothingIsSent) {
  for (const char* target : {"NoSearch", "NoSuchBlock"}) {
    messages.shown.clear();
    EXPECT_EQ(Jump({"Setup"}, 0, target), "[clear]");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              std::string(target) + S(" アプリでのジャンプの方法が正しく指定されていません"));
    EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
    EXPECT_FALSE(clipboard.hasText);
  }
}

TEST_F(JumpTest, WindowNotFoundIsReportedWithItsTitle) {
  EXPECT_EQ(Jump({"Setup"}, 0, "Editor", S("秀丸")), "[clear]");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, S("秀丸が見つかりません"));
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  EXPECT_FALSE(clipboard.hasText);
}

TEST_F(JumpTest, ScriptsOfTheChosenTargetGoToTheWindowOfTheLastStart) {
  const WindowId other = desktop.AddWindow("Other App").id;
  desktop.SetForeground(kivra);
  EXPECT_NE(Jump({"Setup"}, 0, "Editor", "Other App").find(kHead), std::string::npos);
  EXPECT_EQ(desktop.ForegroundWindow(), other);
}

TEST_F(JumpTest, WithoutUserTextTheHeadingStaysOnTheClipboard) {
  clipboard.hasText = false;
  clipboard.text.clear();
  EXPECT_EQ(Jump({"Setup"}, 0), "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch +
                                    " [wait 1] " + kAfter);
  EXPECT_EQ(clipboard.text, "Setup");
}

TEST_F(JumpTest, EmptyHeadingSearchesWithoutRepeat) {
  EXPECT_EQ(Jump({"", ""}, 1), "[clear] [clip:] " + kHead + " [wait 1] " + kSearch + " [wait 1] " +
                                   kAfter + " [wait 700] [clip:the user's text ✓]");
}

TEST_F(JumpTest, NegativeWaitTimeIsTakenAsZero) {
  const std::string log = Jump({"Setup"}, 0, "Editor", "Editor", -5000);
  EXPECT_NE(log.find(kAfter + " [wait 0] [clip:the user's text ✓]"), std::string::npos);
}

TEST_F(JumpTest, OutlinerTargetSearchesByTheCutTextAndCountsWithIt) {
  const std::string forty(40, 'x');
  const std::string cut(32, 'x');
  // Row 0 holds the cut text but not the whole heading: counted all the same.
  const std::vector<std::string> rows = {cut + "y", forty};
  const std::string log = Jump(rows, 1, S("知子の情報 32"), "Editor");
  EXPECT_EQ(log, "[clear] [clip:" + cut + "] " + kHead + " [wait 1] " + kSearch + " [wait 1] " +
                     kRepeat + " [wait 700] [clip:the user's text ✓]");
}

TEST_F(JumpTest, SelectedRowOutOfRangeDoesNothing) {
  EXPECT_EQ(Jump({"Setup"}, 5), "");
  EXPECT_EQ(Jump({"Setup"}, -1), "");
  EXPECT_TRUE(clipboard.hasText);
}

TEST_F(JumpTest, MissingSystemFileAbandonsTheJumpWithTheClipboardEmpty) {
  JumpContext ctx{desktop, clipboard, waiter, messages, sys.Dir() + "/missing.sys", 0};
  EXPECT_THROW(JumpToHeading(ctx, model, {"Setup"}, 0, "Editor", "Editor", [](int) { return 1; }),
               FileError);
  EXPECT_FALSE(clipboard.hasText);
}

TEST(CutForOutliner, KeepsWholeCharacters) {
  const std::string mi = "\x8C\xA9";  // 見
  const struct {
    std::string text, cut;
  } cases[] = {
      {std::string(40, 'a'), std::string(32, 'a')},
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(10, 'a'), std::string(10, 'a')},
      // The 32nd byte begins 見: 31 bytes remain.
      {std::string(31, 'a') + mi + "b", std::string(31, 'a')},
      // The 32nd byte is 見's trail byte: 32 bytes.
      {std::string(30, 'a') + mi + "bc", std::string(30, 'a') + mi},
      // All double-byte: 16 characters are 32 bytes.
      {[&] { std::string s; for (int i = 0; i < 20; ++i) s += mi; return s; }(),
       [&] { std::string s; for (int i = 0; i < 16; ++i) s += mi; return s; }()},
      // A trail byte that looks like a lead byte does not confuse the walk.
      {"\x83\x81" + std::string(29, 'a') + mi + "z", "\x83\x81" + std::string(29, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(CutForOutliner(c.text), c.cut) << c.text;
}

TEST(CountRowsContaining, CountsRowsUpToTheSelectedOneBytewise) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup",
                                         "\x82\xA0\x81\x40"};
  const struct {
    int row;
    std::string text;
    int count;
  } cases[] = {{3, "Setup", 3},      {1, "Setup notes", 1}, {0, "Setup", 1},
               {2, "Usage", 1},      {3, "", 0},            {3, "nothing", 0},
               {4, "\xA0\x81", 1},   // across a character boundary: still counted
               {99, "Setup", 3},     {-1, "Setup", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CountRowsContaining(rows, c.row, c.text), c.count) << c.row << " " << c.text;
}

}  // namespace
}  // namespace kivra
