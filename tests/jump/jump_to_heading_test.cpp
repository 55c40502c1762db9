// The jump, against the fake desktop, clipboard and waits. The shared log
// shows clipboard changes ([clear], [clip:…]), waits ([wait n]) and keys
// (D/U + virtual key) in the order they happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "jump/jump_to_heading.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "tests/support/system_file_writer.h"
#include "platform/clipboard_keeper.h"

namespace kivra {
namespace {

std::string S(const std::string& utf8) { return Utf8ToCp932(utf8); }

const char* const kSystemFile =
    "[待ち時間(msec)]\n700\n"
    "[飛び先指定]\n"
    "対象:Editor\n行頭:^{HOME}\n検索:^f\n繰返:{F3}\n後処:{ESC}\n終了:\n"
    "対象:知子の情報 32\n行頭:^{HOME}\n検索:^f\n繰返:{F3}\n終了:\n"
    "対象:NoSearch\n行頭:^{HOME}\n繰返:{F3}\n終了:\n"
    "対象:- Text Editor\n行頭:^{HOME}\n検索:^f\n繰返:{F3}\n後処:{ESC}\n終了:\n"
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
    model.SizeTextTables(16);  // room for every fixture's items
    clipboard.hasText = true;
    clipboard.text = "the user's text ✓";
  }

  // The list showing `rows`: row r shows item rowItems[r] (item r + 1 where
  // rowItems does not say), in the table `tree` selects.
  ShownRows Shown(const std::vector<std::string>& rows) {
    items.clear();
    auto& table = model.TextTable[tree ? 1 : 0];
    for (size_t r = 0; r < rows.size(); ++r) {
      items.push_back(r < rowItems.size() ? rowItems[r] : static_cast<int32_t>(r) + 1);
      table[static_cast<size_t>(items.back())] = rows[r];
    }
    return ShownRows(model, items, tree);
  }

  // Jumps to `row` of `rows` and returns the log of what happened.
  std::string Jump(const std::vector<std::string>& rows, int row,
                   const std::string& target = "Editor", const std::string& title = "Editor",
                   int32_t waitTime = 700) {
    JumpContext ctx{desktop, clipboard, waiter, messages, sys.Path(), waitTime};
    desktop.ClearKeyLog();
    JumpToHeading(ctx, Shown(rows), row, JumpTargetNamed(target), title);
    return desktop.KeyLog();
  }

  std::string JumpSeeingCaret(const std::vector<std::string>& rows, int row,
                              const std::string& target, ICaretReader* carets) {
    JumpContext ctx{desktop, clipboard, waiter, messages, sys.Path(), 700, carets};
    desktop.ClearKeyLog();
    JumpToHeading(ctx, Shown(rows), row, JumpTargetNamed(target), "Editor");
    return desktop.KeyLog();
  }

  FakeDesktop desktop;
  testing::FakeClipboard clipboard;
  testing::FakeWaiter waiter;
  testing::RecordingMessages messages;
  testing::TempSystemFile sys;
  OutlineModel model;
  bool tree = false;
  std::vector<int32_t> rowItems;
  std::vector<int32_t> items;
  WindowId editor = 0, kivra = 0;
};

TEST_F(JumpTest, ThirdOccurrenceIsReachedByRepeatingTheSearch) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  EXPECT_EQ(Jump(rows, 3), "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch +
                               " [wait 1] " + kRepeat + " " + kRepeat + " " + kAfter +
                               " [wait 700] [put back:text/plain]");
  EXPECT_EQ(desktop.ForegroundWindow(), editor);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(JumpTest, RowThatOnlyItselfContainsNeedsNoRepeat) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  EXPECT_EQ(Jump(rows, 1), "[clear] [clip:Setup notes] " + kHead + " [wait 1] " + kSearch +
                               " [wait 1] " + kAfter + " [wait 700] [put back:text/plain]");
}

TEST_F(JumpTest, WithTheTreeShownTheSearchTextIsThePlainHeading) {
  tree = true;
  model.ItemTexts()[1] = S("序章");
  model.ItemTexts()[2] = S("序章");
  model.ItemTexts()[3] = S("本論");
  // Rows as shown, tree prefixes included; the count tests them as shown.
  const std::vector<std::string> rows = {S("┌序章"), S("├本論"), S("└序章")};
  rowItems = {1, 3, 2};
  const std::string log = Jump(rows, 2);
  EXPECT_EQ(log, "[clear] [clip:序章] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + kRepeat +
                     " " + kAfter + " [wait 700] [put back:text/plain]");
}

TEST_F(JumpTest, ClipboardTargetGetsTheRowAsShownAndNoKeys) {
  tree = true;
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
    EXPECT_EQ(Jump({"Setup"}, 0, target), "[clear] [put back:text/plain]");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              std::string(target) + S(" アプリでのジャンプの方法が正しく指定されていません"));
    EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
    EXPECT_EQ(clipboard.text, "the user's text ✓");
  }
}

TEST_F(JumpTest, WindowNotFoundIsReportedWithItsTitle) {
  // The heading went on the clipboard before the search for the window (a
  // Wayland client may set it only while in front); the user's comes back.
  EXPECT_EQ(Jump({"Setup"}, 0, "Editor", S("秀丸")), "[clear] [clip:Setup] [put back:text/plain]");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, S("秀丸が見つかりません"));
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  EXPECT_EQ(clipboard.text, "the user's text ✓");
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
                                   kAfter + " [wait 700] [put back:text/plain]");
}

TEST_F(JumpTest, NegativeWaitTimeIsTakenAsZero) {
  const std::string log = Jump({"Setup"}, 0, "Editor", "Editor", -5000);
  EXPECT_NE(log.find(kAfter + " [wait 0] [put back:text/plain]"), std::string::npos);
}

TEST_F(JumpTest, OutlinerTargetSearchesByTheCutTextAndCountsWithIt) {
  const std::string forty(40, 'x');
  const std::string cut(32, 'x');
  // Row 0 holds the cut text but not the whole heading: counted all the same.
  const std::vector<std::string> rows = {cut + "y", forty};
  const std::string log = Jump(rows, 1, S("知子の情報 32"), "Editor");
  EXPECT_EQ(log, "[clear] [clip:" + cut + "] " + kHead + " [wait 1] " + kSearch + " [wait 1] " +
                     kRepeat + " [wait 700] [put back:text/plain]");
}

TEST_F(JumpTest, ATargetWhoseFindNextIsAsynchronousPausesBeforeEachRepeat) {
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  const std::string log = Jump(rows, 3, "- Text Editor", "Editor");
  // The pause is taken in steps, each watching the front window.
  const std::string pause = "[wait 20] [wait 20] [wait 20] [wait 20] [wait 20] ";
  EXPECT_EQ(log, "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + pause +
                     kRepeat + " " + pause + kRepeat + " " + kAfter +
                     " [wait 700] [put back:text/plain]");
}

// An editor whose find runs asynchronously, as AT-SPI shows its caret. It
// takes each key `keyMs` after it went down, in order. Ctrl+Home puts the
// caret at the top; a find key (F, the search; F3, the repeat) clears the
// selection at once and starts a search from the caret, whose match is
// selected `findMs` later. A find key taken before the previous find
// landed therefore finds the same match.
class AsyncFindEditor : public ICaretReader {
 public:
  AsyncFindEditor(FakeDesktop& desktop, testing::FakeWaiter& waiter, uint32_t pid)
      : waiter_(waiter), pid_(pid) {
    desktop.onKeyDown = [this](uint8_t vk) {
      if (vk == 0x46 && lostSearchKeys > 0) return void(--lostSearchKeys);
      if (vk == 0x24 || vk == 0x46 || vk == 0x72) events_.push_back({waiter_.now + keyMs, vk, {}});
    };
  }
  bool Follow(uint32_t pid) override { return visible && pid == pid_; }
  std::optional<CaretPlace> Now() override {
    if (!visible) return std::nullopt;
    Run();
    return place_;
  }

  int keyMs = 5;
  int findMs = 30;
  int lostSearchKeys = 0;  // search keys the find bar, still being built, drops
  bool visible = true;
  std::vector<int> matches = {10, 20, 30};

 private:
  struct Event {
    int64_t at;
    uint8_t key;        // 0: a find lands
    CaretPlace landing;
  };
  void Run() {
    for (;;) {
      auto next = std::min_element(events_.begin(), events_.end(),
                                   [](const Event& a, const Event& b) { return a.at < b.at; });
      if (next == events_.end() || next->at > waiter_.now) return;
      const Event e = *next;
      events_.erase(next);
      if (e.key == 0x24) {
        place_ = {};
      } else if (e.key != 0) {
        const int from = place_.selectionEnd;
        place_ = {from, from, from};
        for (int m : matches)
          if (m >= from) {
            events_.push_back({e.at + findMs, 0, {m, m, m + 5}});
            break;
          }
      } else {
        place_ = e.landing;
      }
    }
  }

  testing::FakeWaiter& waiter_;
  uint32_t pid_;
  CaretPlace place_{3, 3, 3};  // where the user left it
  std::vector<Event> events_;
};

// Where the editor's caret can be seen, each find is waited for: the third
// of three headings is reached whether the editor is quick or slow, and a
// search its find bar dropped is sent once more.
TEST_F(JumpTest, ATargetWhoseFindIsAsynchronousIsWaitedForUntilItsCaretMoves) {
  const struct Case {
    const char* name;
    int keyMs;
    int findMs;
    int lostSearchKeys;
    int searchesSent;
  } cases[] = {
      {"a quick find", 1, 5, 0, 1},
      {"a slow find", 1, 300, 0, 1},
      {"keys taken late", 200, 30, 0, 1},
      {"the find bar dropped the first search", 5, 30, 1, 2},
  };
  desktop.Find(editor)->processId = 4242;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsyncFindEditor editorCaret(desktop, waiter, 4242);
    editorCaret.keyMs = c.keyMs;
    editorCaret.findMs = c.findMs;
    editorCaret.lostSearchKeys = c.lostSearchKeys;
    desktop.SetForeground(kivra);
    const std::string log = JumpSeeingCaret({"Setup", "Setup notes", "Usage", "Setup"}, 3,
                                            "- Text Editor", &editorCaret);
    EXPECT_EQ(editorCaret.Now(), (CaretPlace{30, 30, 35})) << log;
    size_t searches = 0;
    for (size_t at = log.find(kSearch); at != std::string::npos; at = log.find(kSearch, at + 1))
      ++searches;
    EXPECT_EQ(searches, static_cast<size_t>(c.searchesSent)) << log;
    EXPECT_TRUE(log.ends_with(kAfter + " [wait 700] [put back:text/plain]")) << log;
    EXPECT_TRUE(messages.shown.empty());
  }
}

// A heading the editor no longer has moves nothing: the search is sent
// twice, each waited for at most the target's wait, and the jump ends.
TEST_F(JumpTest, AFindThatMovesNothingIsWaitedForOnlySoLong) {
  desktop.Find(editor)->processId = 4242;
  AsyncFindEditor editorCaret(desktop, waiter, 4242);
  editorCaret.matches.clear();
  desktop.SetForeground(kivra);
  const std::string log = JumpSeeingCaret({"Gone"}, 0, "- Text Editor", &editorCaret);
  const size_t first = log.find(kSearch);
  const size_t second = log.find(kSearch, first + 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_EQ(log.find(kSearch, second + 1), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with(kAfter + " [wait 700] [put back:text/plain]")) << log;
  // Two waits for the top, two of the quirk's length for the search,
  // the pauses of 1 ms, and WaitTime.
  const int wait = JumpTargetNamed("- Text Editor").Quirks().findWaitMs;
  EXPECT_LE(waiter.now, 2 * wait + 100 + 2 + 700);
  EXPECT_GE(waiter.now, 2 * wait + 700);
  EXPECT_TRUE(messages.shown.empty());
}

// Where the caret cannot be seen (no accessibility bus, or no text with the
// focus), or for a target without the quirk, nothing is followed.
TEST_F(JumpTest, UnseenCaretFallsBackToThePauseAndOtherTargetsAreNotFollowed) {
  desktop.Find(editor)->processId = 4242;
  AsyncFindEditor editorCaret(desktop, waiter, 4242);
  editorCaret.visible = false;
  const std::vector<std::string> rows = {"Setup", "Setup notes", "Usage", "Setup"};
  const std::string pause = "[wait 20] [wait 20] [wait 20] [wait 20] [wait 20] ";
  desktop.SetForeground(kivra);
  EXPECT_EQ(JumpSeeingCaret(rows, 3, "- Text Editor", &editorCaret),
            "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + pause +
                kRepeat + " " + pause + kRepeat + " " + kAfter + " [wait 700] [put back:text/plain]");
  editorCaret.visible = true;
  desktop.SetForeground(kivra);
  EXPECT_EQ(JumpSeeingCaret(rows, 3, "Editor", &editorCaret),
            "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + kRepeat +
                " " + kRepeat + " " + kAfter + " [wait 700] [put back:text/plain]");
}

TEST_F(JumpTest, SelectedRowOutOfRangeDoesNothing) {
  EXPECT_EQ(Jump({"Setup"}, 5), "");
  EXPECT_EQ(Jump({"Setup"}, -1), "");
  EXPECT_TRUE(clipboard.hasText);
}

TEST_F(JumpTest, MissingSystemFileAbandonsTheJumpAndPutsTheClipboardBack) {
  clipboard.other = {{"image/png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10)}};
  const std::vector<ClipboardFormat> before = clipboard.All();
  JumpContext ctx{desktop, clipboard, waiter, messages, sys.Dir() + "/missing.sys", 0};
  EXPECT_THROW(JumpToHeading(ctx, Shown({"Setup"}), 0, JumpTargetNamed("Editor"), "Editor"),
               FileError);
  EXPECT_EQ(clipboard.All(), before);
}

// Every format comes back byte for byte, in the order the owner offered them.
TEST_F(JumpTest, RichClipboardComesBackWhole) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00", 18);
  clipboard.other = {{"text/html", "<b>the user's</b> text"},
                     {"image/png", png},
                     {"text/uri-list", "file:///home/u/a.txt\r\n"},
                     {"application/x-kde-cutselection", std::string("1\0", 2)}};
  const std::vector<ClipboardFormat> before = clipboard.All();
  ASSERT_EQ(before.size(), 5u);
  const std::string log = Jump({"Setup"}, 0);
  EXPECT_EQ(log.substr(log.size() - std::string(
                                        " [wait 700] [put back:text/plain,text/html,image/png,"
                                        "text/uri-list,application/x-kde-cutselection]")
                                        .size()),
            " [wait 700] [put back:text/plain,text/html,image/png,text/uri-list,"
            "application/x-kde-cutselection]");
  EXPECT_EQ(clipboard.All(), before);

  // An image alone (no text) is waited for and put back as well.
  clipboard.TakeByOther({{"image/png", png}});
  desktop.SetForeground(kivra);
  EXPECT_NE(Jump({"Setup"}, 0).find(kAfter + " [wait 700] [put back:image/png]"), std::string::npos);
  EXPECT_EQ(clipboard.All(), (std::vector<ClipboardFormat>{{"image/png", png}}));
}

// Someone who takes the clipboard during the jump keeps it.
TEST_F(JumpTest, ClipboardTakenMeanwhileStaysWithItsNewOwner) {
  clipboard.other = {{"text/html", "<i>old</i>"}};
  waiter.onWait = [this](int64_t now) {
    if (now >= 702) clipboard.TakeByOther({{"text/plain", "copied meanwhile"}});
  };
  const std::string log = Jump({"Setup"}, 0);
  EXPECT_EQ(log.find("[put back"), std::string::npos) << log;
  EXPECT_EQ(clipboard.All(), (std::vector<ClipboardFormat>{{"text/plain", "copied meanwhile"}}));
}

// A format beyond the bound cannot be kept: the jump does not start, nothing
// on the clipboard is touched, and the user is told which format it is.
TEST_F(JumpTest, FormatTooLargeToKeepStopsTheJumpBeforeAnythingIsTouched) {
  clipboard.other = {{"image/bmp", std::string(ClipboardKeeper::kLimitBytes, 'x')},
                     {"text/html", "<p>small</p>"}};
  const uint64_t stamp = clipboard.OwnerStamp();
  EXPECT_EQ(Jump({"Setup"}, 0), "");
  EXPECT_EQ(clipboard.OwnerStamp(), stamp);
  EXPECT_EQ(clipboard.other.size(), 2u);
  EXPECT_EQ(desktop.ForegroundWindow(), kivra);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text),
            "クリップボードの内容が大きすぎて元に戻せないため、ジャンプしませんでした。\r\n"
            "クリップボードを空にするか別の内容をコピーしてから、もう一度どうぞ。\r\n"
            "大きすぎる形式: image/bmp");
}

// The foreground window is checked before every part of the scripts: once
// it is neither the target nor a window of the target's process, nothing
// more is typed, the clipboard comes back and the user is told.
TEST_F(JumpTest, FocusTakenAwayStopsTheScripts) {
  struct Case {
    const char* name;
    int64_t at;            // the moment (fake ms) another window comes to the front
    std::string expected;  // the log
  } cases[] = {
      {"after the head script", 1,
       "[clear] [clip:Setup] " + kHead + " [wait 1] [put back:text/plain]"},
      {"after the search script", 2,
       "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch + " [wait 1] [put back:text/plain]"},
  };
  const WindowId other = desktop.AddWindow("Other App").id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.shown.clear();
    waiter.now = 0;
    desktop.SetForeground(kivra);
    waiter.onWait = [&](int64_t now) {
      if (now == c.at) desktop.SetForeground(other);
    };
    EXPECT_EQ(Jump({"Setup", "Setup"}, 1), c.expected);
    EXPECT_EQ(clipboard.text, "the user's text ✓");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text),
              "Editor が前面でなくなったため、ジャンプを中止しました。\r\n"
              "キーはそれ以上送っていません");
  }
}

// A window of the target's own process (its find dialog) may come to the
// front during the jump; a window of another process may not.
TEST_F(JumpTest, WindowsOfTheTargetsProcessMayTakeTheFront) {
  desktop.Find(editor)->processId = 77;
  const WindowId dialog = desktop.AddWindow("Find", 77).id;
  const WindowId stranger = desktop.AddWindow("Find", 78).id;
  desktop.SetForeground(kivra);
  waiter.onWait = [&](int64_t now) {
    if (now == 1) desktop.SetForeground(dialog);
  };
  EXPECT_EQ(Jump({"Setup"}, 0), "[clear] [clip:Setup] " + kHead + " [wait 1] " + kSearch +
                                    " [wait 1] " + kAfter + " [wait 700] [put back:text/plain]");
  EXPECT_TRUE(messages.shown.empty());

  waiter.now = 0;
  desktop.SetForeground(kivra);
  waiter.onWait = [&](int64_t now) {
    if (now == 1) desktop.SetForeground(stranger);
  };
  EXPECT_EQ(Jump({"Setup"}, 0), "[clear] [clip:Setup] " + kHead + " [wait 1] [put back:text/plain]");
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(CutForSearchBox, KeepsWholeCharacters) {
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
  for (const auto& c : cases) EXPECT_EQ(CutForSearchBox(c.text, 32), c.cut) << c.text;
  EXPECT_EQ(CutForSearchBox(std::string(40, 'a'), 0), std::string(40, 'a')) << "no limit";
}

// The list's names become targets: the clipboard entry, and applications
// with the quirks the table gives their names.
TEST(JumpTargetNamed, TellsTheClipboardAndLooksUpQuirks) {
  const struct {
    std::string name;
    bool clipboard;
    size_t searchBytes;
    int repeatPauseMs = 0;
    int findWaitMs = 0;
  } cases[] = {
      {S("クリップボード"), true, 0},
      {S("知子の情報 32"), false, 32},
      {S("知子の情報"), false, 0},
      {"Editor", false, 0},
      {"- Text Editor", false, 0, 100, 1500},
  };
  for (const auto& c : cases) {
    const JumpTarget target = JumpTargetNamed(c.name);
    EXPECT_EQ(target.Name(), c.name);
    EXPECT_EQ(target.IsClipboard(), c.clipboard) << Cp932ToUtf8(c.name);
    EXPECT_EQ(target.Quirks().searchBytes, c.searchBytes) << Cp932ToUtf8(c.name);
    EXPECT_EQ(target.Quirks().repeatPauseMs, c.repeatPauseMs) << Cp932ToUtf8(c.name);
    EXPECT_EQ(target.Quirks().findWaitMs, c.findWaitMs) << Cp932ToUtf8(c.name);
  }
}

TEST(CountRowsContaining, CountsRowsUpToTheSelectedOneBytewise) {
  // Rows 0..4 show items 2, 3, 5, 6, 8; the hidden items' texts never count.
  OutlineModel model;
  model.SizeTextTables(8);
  const std::vector<int32_t> items = {2, 3, 5, 6, 8};
  const char* const texts[] = {"Setup", "Setup notes", "Usage", "Setup", "\x82\xA0\x81\x40"};
  for (size_t r = 0; r < items.size(); ++r) model.ItemTexts()[static_cast<size_t>(items[r])] = texts[r];
  for (int hidden : {1, 4, 7}) model.ItemTexts()[static_cast<size_t>(hidden)] = "Setup Usage";
  const ShownRows rows(model, items, false);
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

// A UTF-8 document's headings, as the extraction leaves them: the CP932 text
// (〜 and ～ both 0x8160, − and － both 0x817C) and the heading as written.
class Utf8DocumentJump : public JumpTest {
 protected:
  Utf8DocumentJump() {
    model.Utf8ItemTexts.resize(std::size(kHeadings) + 1);
    for (size_t i = 0; i < std::size(kHeadings); ++i) {
      model.ItemTexts()[i + 1] = S(kHeadings[i]);
      model.Utf8ItemTexts[i + 1] = kHeadings[i];
      rows.push_back(S(kHeadings[i]));
      rowItems.push_back(static_cast<int>(i) + 1);
    }
  }
  static constexpr const char* kHeadings[] = {"第1章〜序", "A−B", "C～D", "E－F", "‖¢£¬—"};
  std::vector<std::string> rows;
};

TEST_F(Utf8DocumentJump, TheEditorIsGivenTheHeadingAsTheDocumentWroteIt) {
  for (bool withTree : {false, true}) {
    tree = withTree;
    std::vector<std::string> shown = rows;
    if (withTree)
      for (std::string& r : shown) r = S("├") + r;
    for (size_t row = 0; row < shown.size(); ++row) {
      EXPECT_EQ(Jump(shown, static_cast<int>(row)),
                std::string("[clear] [clip:") + kHeadings[row] + "] " + kHead + " [wait 1] " +
                    kSearch + " [wait 1] " + kAfter + " [wait 700] [put back:text/plain]")
          << "tree " << withTree << " row " << row;
      EXPECT_EQ(desktop.ForegroundWindow(), editor);
      desktop.SetForeground(kivra);
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Utf8DocumentJump, ClipboardTargetGetsTheRowWithTheHeadingAsWritten) {
  for (bool withTree : {false, true}) {
    tree = withTree;
    const std::string prefix = withTree ? "└" : "";
    EXPECT_EQ(Jump({S(prefix + kHeadings[0]), S(prefix + kHeadings[1])}, 0, S("クリップボード")),
              "[clear] [clip:" + prefix + kHeadings[0] + "]");
    EXPECT_EQ(clipboard.text, prefix + kHeadings[0]);
  }
}

TEST_F(Utf8DocumentJump, OutlinerCutTakesAsManyCharactersOfTheHeadingAsWritten) {
  struct Case {
    std::string heading, expected;
  };
  std::string wave20, wave16, a15;
  for (int i = 0; i < 20; ++i) wave20 += "〜";
  for (int i = 0; i < 16; ++i) wave16 += "〜";
  for (int i = 0; i < 15; ++i) a15 += "−";
  const std::vector<Case> cases = {
      {wave20, wave16},                        // 32 bytes: 16 characters
      {"a" + a15 + "−−−", "a" + a15},          // the 32nd byte begins one: 31 bytes
      {"短い〜見出し", "短い〜見出し"},           // not cut at all
  };
  for (const Case& c : cases) {
    model.ItemTexts()[1] = S(c.heading);
    model.Utf8ItemTexts[1] = c.heading;
    EXPECT_EQ(Jump({S(c.heading)}, 0, S("知子の情報 32")),
              "[clear] [clip:" + c.expected + "] " + kHead + " [wait 1] " + kSearch +
                  " [wait 1] [wait 700] [put back:text/plain]")
        << c.heading;
    desktop.SetForeground(kivra);
  }
}

TEST_F(JumpTest, Cp932DocumentIsConvertedAsBefore) {
  // No heading as written: 〜 goes back as ～, − as －.
  EXPECT_EQ(Jump({S("第1章〜序"), S("A−B")}, 1),
            "[clear] [clip:A－B] " + kHead + " [wait 1] " + kSearch + " [wait 1] " + kAfter +
                " [wait 700] [put back:text/plain]");
  EXPECT_EQ(Jump({S("第1章〜序")}, 0, S("クリップボード")), "[clear] [clip:第1章～序]");
}

TEST(ClipboardTextFor, UsesTheHeadingAsWrittenOnlyWhereTheTextIsThatHeading) {
  const std::string heading = "〜A−B";
  struct Case {
    std::string cp932;
    const std::string* asWritten;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {S("〜A−B"), &heading, "〜A−B"},
      {S("│└〜A−B"), &heading, "│└〜A−B"},  // behind a tree prefix
      {S("〜A−"), &heading, "〜A−"},         // a cut of it
      {S("〜A"), &heading, "〜A"},
      {S("x〜A−B"), &heading, "x〜A−B"},     // a prefix of a single byte
      {S("A−B"), &heading, "A－B"},          // a part that is no cut: converted
      {S("〜B"), &heading, "～B"},           // another text: converted
      {S("〜A−B"), nullptr, "～A－B"},        // a CP932 document
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardTextFor(c.cp932, c.asWritten), c.expected) << c.expected;
}

}  // namespace
}  // namespace kivra
