// A Start through the session: the search-text style's history, and where a
// rejected pattern is reported (message lines and the level shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grep/grep_messages.h"
#include "grep/tgrep.h"
#include "jString/codec.h"
#include "outline/level_commands.h"
#include "platform/clipboard_keeper.h"
#include "platform/desktop/undriven_desktop.h"
#include "session/kivra_session.h"
#include "session/rejected_pattern.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "tests/support/system_file_writer.h"

namespace kivra {
namespace {

std::string S(const std::string& utf8) { return Utf8ToCp932(utf8); }

// Records what the session shows; the search box is whatever the test put
// into `box` beforehand.
class RecordingScreen : public IStartScreen {
 public:
  SearchBoxState ReadSearchBox() override { return box; }
  void WriteSearchBox(const SearchBoxState& written) override { box = written; }
  void SetStartEnabled(bool enabled) override { events.push_back(enabled ? "start on" : "start off"); }
  void SetOutlineButtonsEnabled(bool enabled) override {
    events.push_back(enabled ? "levels on" : "levels off");
  }
  void ClearOutline() override { events.push_back("clear"); }
  void SetTreeShown(bool shown) override { tree.push_back(shown); }
  void SetShownLevel(int level) override { shownLevels.push_back(level); }
  void ShowSearchLevel(int level) override {
    levels.push_back(level);
    events.push_back("level " + std::to_string(level));
  }
  void ShowItemCount(int count) override { events.push_back("count " + std::to_string(count)); }
  void ShowOutline() override { events.push_back("outline"); }
  SearchBoxState box;
  std::vector<int> levels;
  std::vector<std::string> events;
  std::vector<bool> tree;        // every SetTreeShown
  std::vector<int> shownLevels;  // every SetShownLevel
};

// Every item of the outline as a row, in its plain text.
struct AllRows {
  explicit AllRows(const OutlineModel& m) : model(m) {
    for (int k = 1; k <= m.OutlineItemCount; ++k) items.push_back(k);
  }
  ShownRows Rows() const { return ShownRows(model, items, false); }
  const OutlineModel& model;
  std::vector<int32_t> items;
};

const char* const kSystemFile =
    "[飛び先指定]\n対象:Editor\n終了:\n対象:Copier\n全範:^a\n複写:^c\n終了:\n[飛び先指定終了]\n"
    "表題:章と条\n^第.+章\n^第.+条\n終了:\n"
    "表題:三段目が壊れた\n^A\n^B\n^C[xy\n終了:\n"
    "表題:二段目が壊れた\n^A\n^B(\n^C\n終了:\n"
    "表題:漢字の後が壊れた\n^第[一二]\n^見出し*[\n終了:\n";

class SessionTest : public ::testing::Test {
 protected:
  SessionTest()
      : clipboard(desktop),
        waiter(desktop),
        sys(kSystemFile),
        session(SessionPorts{messages, clipboard, waiter, desktop, [this] { return document; },
                             UserEnvironment::FromProcess()}) {
    document = sys.Dir() + "/doc.txt";
    std::ofstream(document, std::ios::binary) << S("第一章\r\n第一条\r\nA\r\nB\r\nC\r\n");
    const LoadSystemFileResult loaded = session.Open(sys.Dir() + "/");
    EXPECT_EQ(loaded.fatalMessage, "");
    styles = loaded.lists.styles;
  }

  void Start(const std::string& styleUtf8, DocumentSource source = DocumentSource::File,
             const std::string& target = "Editor") {
    const std::string name = S(styleUtf8);
    int index = -1;
    for (size_t i = 0; i < styles.size(); ++i)
      if (styles[i] == name) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << styleUtf8;
    session.Start({index, name, source, JumpTargetNamed(S(target))}, screen);
  }

  // The "Copier" application beside Kivra's window: it copies its text
  // (two headings) when it is sent Ctrl+C.
  void AddCopier() {
    desktop.AddWindow("Copier - doc.txt", 42);
    desktop.AddWindow(S("Kivra９５"), 7);
    waiter.onWait = [this](int64_t) {
      if (!clipboard.hasText && desktop.KeyLog().find("D11 D43 U43 U11") != std::string::npos)
        clipboard.TakeByOther({{"text/plain", "第一章\r\n第一条\r\n"}});
    };
  }

  FakeDesktop desktop;
  testing::FakeClipboard clipboard;
  testing::FakeWaiter waiter;
  testing::RecordingMessages messages;
  testing::TempSystemFile sys;
  std::string document;
  KivraSession session;
  std::vector<std::string> styles;
  RecordingScreen screen;
};

TEST_F(SessionTest, AFileStyleBuildsTheOutline) {
  Start("章と条");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(session.Model().OutlineItemCount, 2);  // 章 (on the fixed first line), 条
  EXPECT_EQ(session.Run().TempFilePath, document);
  EXPECT_EQ(screen.events,
            (std::vector<std::string>{"clear", "levels on", "clear", "level 1", "level 2",
                                      "count 2", "levels on", "outline", "start on"}));
}

// A reading by select-all + copy borrows the clipboard; the user's comes
// back whole once the copied text is read, and also when the reading fails.
TEST_F(SessionTest, ReadingFromAnApplicationPutsTheUsersClipboardBack) {
  const std::vector<ClipboardFormat> users = {{"text/plain", "mine"},
                                              {"image/png", std::string("\x89PNG\0\x01", 7)}};
  clipboard.TakeByOther(users);
  AddCopier();
  Start("章と条", DocumentSource::Application, "Copier");
  EXPECT_EQ(session.Model().OutlineItemCount, 2) << "the copied text was outlined";
  EXPECT_EQ(clipboard.All(), users);
  EXPECT_TRUE(messages.shown.empty());

  // The application gone: its message, and the clipboard as it was.
  waiter.onWait = nullptr;
  Start("章と条", DocumentSource::Application, "Gone");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text),
            "Gone アプリでの全範囲指定またはファイル出力の方法がありません");
  EXPECT_EQ(clipboard.All(), users);
}

// A format of the user's too large to keep stops the reading before
// anything is touched: no key, the clipboard whole, one message naming it.
TEST_F(SessionTest, AFormatTooLargeToKeepStopsTheReadingBeforeAnythingIsTouched) {
  const std::vector<ClipboardFormat> users = {
      {"text/plain", "mine"}, {"image/bmp", std::string(ClipboardKeeper::kLimitBytes, 'x')}};
  clipboard.TakeByOther(users);
  const uint64_t stamp = clipboard.OwnerStamp();
  AddCopier();
  Start("章と条", DocumentSource::Application, "Copier");
  EXPECT_EQ(session.Model().OutlineItemCount, 0);
  EXPECT_EQ(desktop.KeyLog(), "[taken]");  // the user's copy, nothing after it
  EXPECT_EQ(clipboard.OwnerStamp(), stamp);
  EXPECT_EQ(clipboard.All(), users);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text),
            "クリップボードの内容が大きすぎて元に戻せないため、読み込みを始めませんでした。\r\n"
            "クリップボードを空にするか別の内容をコピーしてから、もう一度どうぞ。\r\n"
            "大きすぎる形式: image/bmp");
}

// A jump from a UTF-8 file gives back each heading as the file wrote it;
// the same headings in a CP932 file come back in the conversion's forms.
TEST_F(SessionTest, JumpGivesAUtf8DocumentsHeadingsAsWritten) {
  struct Case {
    std::string bytes;
    std::vector<std::string> clips;
  };
  const std::vector<Case> cases = {
      {"第一章〜序\r\n第一条−一\r\n第二条～二\r\n第三条－三\r\n",
       {"第一章〜序", "第一条−一", "第二条～二", "第三条－三"}},
      {S("第一章〜序\r\n第一条−一\r\n第二条～二\r\n第三条－三\r\n"),
       {"第一章～序", "第一条－一", "第二条～二", "第三条－三"}},
  };
  for (const Case& c : cases) {
    std::ofstream(document, std::ios::binary | std::ios::trunc) << c.bytes;
    Start("章と条");
    const OutlineModel& m = session.Model();
    ASSERT_EQ(m.OutlineItemCount, 4);
    const AllRows rows(m);
    for (int row = 0; row < 4; ++row) {
      session.Jump(rows.Rows(), row, JumpTargetNamed(S("クリップボード")));
      EXPECT_EQ(clipboard.text, c.clips[static_cast<size_t>(row)]) << "row " << row;
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

// On a desktop Kivra has no driver for, reading from an application and
// jumping into one say in one message what works there and touch neither the
// clipboard nor any key; files, the clipboard source and the clipboard target
// work as anywhere.
TEST_F(SessionTest, ADesktopWithoutADriverSaysWhatWorks) {
  const std::vector<ClipboardFormat> users = {{"text/plain", "mine"}};
  clipboard.TakeByOther(users);
  const auto gnome = CreateUndrivenDesktop([] {}, "GNOME (Wayland)");
  KivraSession onGnome(SessionPorts{messages, clipboard, waiter, *gnome,
                                    [this] { return document; }, UserEnvironment::FromProcess()});
  ASSERT_EQ(onGnome.Open(sys.Dir() + "/").fatalMessage, "");
  const std::string name = S("章と条");
  const auto index = std::find(styles.begin(), styles.end(), name) - styles.begin();
  const std::string expected =
      "このデスクトップ（GNOME (Wayland)）では、アプリからの読み込みとアプリへのジャンプはまだ"
      "できません。\r\nファイルとクリップボードからの読み込み、クリップボードへのジャンプは使えます。";

  onGnome.Start({static_cast<int>(index), name, DocumentSource::Application, JumpTargetNamed("Copier")},
                screen);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text), expected);
  EXPECT_EQ(clipboard.All(), users);
  EXPECT_EQ(screen.events.back(), "start on");

  onGnome.Start({static_cast<int>(index), name, DocumentSource::File, JumpTargetNamed("Copier")}, screen);
  ASSERT_EQ(onGnome.Model().OutlineItemCount, 2);
  const AllRows rows(onGnome.Model());
  onGnome.Jump(rows.Rows(), 1, JumpTargetNamed("Copier"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[1].text), expected);
  EXPECT_EQ(clipboard.All(), users);

  onGnome.Jump(rows.Rows(), 1, JumpTargetNamed(S("クリップボード")));
  EXPECT_EQ(clipboard.text, "第一条");
  EXPECT_EQ(messages.shown.size(), 2u);
}

// GNOME under Wayland without Kivra's shell extension: reading from an
// application and jumping give the steps to enable it, in one message, and
// the file source keeps working.
TEST_F(SessionTest, GnomeWithoutTheExtensionGivesTheStepsToEnableIt) {
  const auto gnome = CreateUndrivenDesktop([] {}, "GNOME (Wayland)", UndrivenReason::kGnomeExtensionOff);
  KivraSession onGnome(SessionPorts{messages, clipboard, waiter, *gnome,
                                    [this] { return document; }, UserEnvironment::FromProcess()});
  ASSERT_EQ(onGnome.Open(sys.Dir() + "/").fatalMessage, "");
  const std::string name = S("章と条");
  const auto index = std::find(styles.begin(), styles.end(), name) - styles.begin();
  const std::string expected =
      "GNOME (Wayland) でアプリからの読み込みとアプリへのジャンプを使うには、Kivra の GNOME Shell "
      "拡張機能を有効にしてください。\r\n端末で次のコマンドを実行します:\r\n"
      "    gnome-extensions enable kivra@kivra.org\r\n"
      "インストールしたばかりの拡張機能は、次にログインしたときに GNOME に読み込まれます。"
      "コマンドが拡張機能を見つけられないときは、いったんログアウトしてログインし直してから、"
      "もう一度実行してください。有効にした後は Kivra を起動し直してください。\r\n"
      "ファイルとクリップボードからの読み込み、クリップボードへのジャンプは今のままで使えます。";

  onGnome.Start({static_cast<int>(index), name, DocumentSource::Application, JumpTargetNamed("Copier")},
                screen);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text), expected);

  onGnome.Start({static_cast<int>(index), name, DocumentSource::File, JumpTargetNamed("Copier")}, screen);
  ASSERT_EQ(onGnome.Model().OutlineItemCount, 2);
  const AllRows rows(onGnome.Model());
  onGnome.Jump(rows.Rows(), 1, JumpTargetNamed("Copier"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[1].text), expected);
}

// An extraction that ends early has already written the fixed entry over the
// held outline's first item: the level buttons and the tree toggle stay off
// until a run completes, even across a Start that fails before extracting.
TEST_F(SessionTest, AnOutlineLeftHalfBuiltCannotBeRedrawn) {
  Start("章と条");
  EXPECT_EQ(screen.events.back(), "start on");

  const std::string plain = sys.Dir() + "/plain.txt";
  std::ofstream(plain, std::ios::binary) << "no headings\r\n";
  document = plain;
  screen.events.clear();
  Start("章と条");
  EXPECT_EQ(screen.events,
            (std::vector<std::string>{"clear", "levels on", "clear", "level 1", "level 2",
                                      "start on", "levels off"}));

  screen.events.clear();
  EXPECT_THROW(Start("二段目が壊れた"), EGrepError);
  EXPECT_EQ(screen.events.back(), "levels off");

  screen.events.clear();
  document.clear();  // the file dialog cancelled: no extraction at all
  Start("章と条");
  EXPECT_EQ(screen.events,
            (std::vector<std::string>{"clear", "levels off", "start on", "start on"}));

  document = sys.Dir() + "/doc.txt";
  screen.events.clear();
  Start("章と条");
  EXPECT_EQ(screen.events[1], "levels off");
  EXPECT_EQ(screen.events.back(), "start on");
  screen.events.clear();
  Start("章と条");
  EXPECT_EQ(screen.events[1], "levels on") << "intact again after a completed run";
}

// The search-text style without a text reruns the last commands; the tree
// toggle stays as the user left it. With a text, the style's setting counts.
TEST_F(SessionTest, SearchTextStyleWithoutTextKeepsTheTreeToggle) {
  Start("章と条");
  EXPECT_EQ(screen.tree, std::vector<bool>{false});
  screen.tree.clear();
  screen.box.text.clear();
  Start("文字列読み込み");
  EXPECT_TRUE(screen.tree.empty()) << "the toggle is left as the user set it";
  EXPECT_EQ(session.Model().OutlineItemCount, 2);

  screen.box.text = "A";
  Start("文字列読み込み");
  EXPECT_EQ(screen.tree, std::vector<bool>{false});
}

// The style's tree setting and initial level decide how the new outline is
// shown; the level is set once the old list is gone, before the reading.
TEST_F(SessionTest, TheStyleSaysHowTheNewOutlineIsShown) {
  testing::WriteSystemFile(sys.Path(), std::string(kSystemFile) +
                                           "表題:枝図で二段\n枝図:\n初階:2\n^第.+章\n^第.+条\n終了:\n");
  styles = session.Open(sys.Dir() + "/").lists.styles;
  Start("枝図で二段");
  EXPECT_EQ(screen.tree, std::vector<bool>{true});
  EXPECT_EQ(screen.shownLevels, std::vector<int>{2});
  EXPECT_EQ(screen.events.back(), "start on");

  screen.shownLevels.clear();
  Start("章と条");
  EXPECT_EQ(screen.tree, (std::vector<bool>{true, false}));
  EXPECT_EQ(screen.shownLevels, std::vector<int>{1});
}

// The search-text style adds its text to the box's history once (letter case
// aside); an empty text adds nothing and reuses the previous commands.
TEST_F(SessionTest, SearchTextStyleKeepsTheSearchHistory) {
  struct Case {
    const char* name;
    std::vector<std::string> itemsBefore;
    std::string text;
    std::vector<std::string> itemsAfter;
    int selectedAfter;
  } cases[] = {
      {"new text joins", {}, "'ab'c", {"'ab'c"}, 0},
      {"equal ignoring case stays out", {"ABC"}, "abc", {"ABC"}, -1},
      {"another text is appended", {"ABC"}, "xyz", {"ABC", "xyz"}, 1},
      {"empty text adds nothing", {"ABC"}, "", {"ABC"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.box = SearchBoxState{c.text, c.itemsBefore, -1};
    Start("文字列読み込み");
    EXPECT_EQ(screen.box.items, c.itemsAfter);
    EXPECT_EQ(screen.box.selected, c.selectedAfter);
    EXPECT_EQ(screen.box.text, c.text);
  }
}

// The engine's message stays the first line; the second names the style,
// the level and the pattern with the character where the parser stopped in
// 【】; the level label then shows that level.
TEST_F(SessionTest, RejectedPatternSaysWhere) {
  struct Case {
    const char* style;
    GrepErrorCode code;
    int level;
    const char* secondLine;
  } cases[] = {
      {"三段目が壊れた", GrepErrorCode::kMissingBracket, 3,
       "スタイル「三段目が壊れた」 階層 3: ^C[xy【】"},
      {"二段目が壊れた", GrepErrorCode::kMissingParen, 2,
       "スタイル「二段目が壊れた」 階層 2: ^B(【】"},
      {"漢字の後が壊れた", GrepErrorCode::kMissingBracket, 2,
       "スタイル「漢字の後が壊れた」 階層 2: ^見出し*[【】"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    screen.levels.clear();
    try {
      Start(c.style);
      ADD_FAILURE() << "the pattern was accepted";
    } catch (const EGrepError& e) {
      EXPECT_EQ(Cp932ToUtf8(e.message()),
                Cp932ToUtf8(GrepErrorMessage(c.code)) + "\r\n" + c.secondLine);
    }
    ASSERT_FALSE(screen.levels.empty());
    EXPECT_EQ(screen.levels.back(), c.level);
  }
}

TEST(RejectedPattern, MarksTheCharacterWhereTheParserStopped) {
  struct Case {
    const char* pattern;
    size_t offset;
    const char* shown;
  } cases[] = {
      {"a)b", 1, "a【)】b"},
      {"第)章", 2, "第【)】章"},
      {"ab)", 2, "ab【)】"},
      {"a[", 2, "a[【】"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RejectedPattern p{4, S(c.pattern), c.offset};
    EXPECT_EQ(Cp932ToUtf8(DescribeRejectedPattern(S("型"), p)),
              std::string("スタイル「型」 階層 4: ") + c.shown);
  }
}

TEST(RejectedPattern, TheErrorOfTheSearchGivesTheLevelAndOffset) {
  const std::vector<std::string> commands = {S("表題:x"), "^a", S("初階:2"), "", "a)b",
                                             "[", S("終了:")};
  try {
    TGrepSet set(SelectLevelCommands(commands).patterns);
    ADD_FAILURE() << "accepted";
  } catch (const EGrepError& e) {
    const std::optional<RejectedPattern> p = RejectedPatternOf(e);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->level, 2);  // 初階: and the empty line use up no level
    EXPECT_EQ(p->pattern, "a)b");
    EXPECT_EQ(p->offset, 1u);
  }
  EXPECT_FALSE(RejectedPatternOf(EGrepError("text only")));
}

// Plasma's KWin keeps its keys from a program that is not the installed
// one: reading from an application says what to do instead, and touches
// nothing of the user's.
TEST_F(SessionTest, KWinRefusingKeysSaysHowToStartKivra) {
  const std::vector<ClipboardFormat> users = {{"text/plain", "mine"}};
  clipboard.TakeByOther(users);
  const auto kde = CreateUndrivenDesktop([] {}, "KDE Plasma (Wayland)", UndrivenReason::kKeysRefused);
  KivraSession onKde(SessionPorts{messages, clipboard, waiter, *kde, [this] { return document; },
                                  UserEnvironment::FromProcess()});
  ASSERT_EQ(onKde.Open(sys.Dir() + "/").fatalMessage, "");
  const std::string name = S("章と条");
  const auto index = std::find(styles.begin(), styles.end(), name) - styles.begin();
  onKde.Start({static_cast<int>(index), name, DocumentSource::Application, JumpTargetNamed("Copier")},
              screen);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(messages.shown[0].text),
            "KDE Plasma（Wayland）の KWin は、インストールされた Kivra にだけキー入力を許します。\r\n"
            "アプリケーションメニューから Kivra を起動し直すと、アプリからの読み込みとアプリへのジャンプ"
            "が使えます。\r\n"
            "このままでも、ファイルとクリップボードからの読み込み、クリップボードへのジャンプは使えます。");
  EXPECT_EQ(clipboard.All(), users);
}

}  // namespace
}  // namespace kivra
