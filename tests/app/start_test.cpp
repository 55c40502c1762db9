// The Start command on the real window: files in UTF-8 and code page 932
// with either line break, the clipboard, failures, and what the outline
// list does afterwards (levels, search, the user's selection).
#include <functional>
#include <sstream>

#include "tests/app/window_fixture.h"

namespace kivra::testing {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The Constitution: its title line, 11 chapters and 103 articles.
constexpr int kChapters = 11, kArticles = 103;

class StartTest : public WindowFixture {
 protected:
  void ExpectConstitutionOutline() {
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 1u + kChapters + kArticles);
    EXPECT_EQ(rows[0], "昭和二十一年憲法");
    EXPECT_EQ(rows[1], "第一章　天皇");
    EXPECT_EQ(rows[2].rfind("第一条　天皇は、日本国の象徴であり", 0), 0u) << rows[2];
    EXPECT_EQ(rows.back().rfind("第百三条", 0), 0u) << rows.back();
    EXPECT_EQ(window->lblLevel->text(), QStringLiteral("2/2"));
    EXPECT_EQ(window->Label1->text(), QString::number(kChapters + kArticles));
    EXPECT_EQ(sink.beeps, std::vector<Beep>{Beep::Default});
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_FALSE(window->btnRight->isEnabled());
    EXPECT_TRUE(window->btnLeft->isEnabled());
    EXPECT_EQ(window->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(window->ListBox1->TopIndex(), 0);
  }
};

TEST_F(StartTest, OutlinesFilesInEitherEncodingAndEitherLineBreak) {
  CreateShown();
  // A code page 932 copy with bare LF line breaks.
  std::string lf = ReadAll(TestData("kenpo-plain.sjis.txt"));
  std::erase(lf, '\r');
  const std::string lfPath = (dir / "kenpo-lf.sjis.txt").string();
  std::ofstream(lfPath, std::ios::binary) << lf;

  for (const std::string& path : {TestData("kenpo-plain.utf8.txt"),
                                  TestData("kenpo-plain.sjis.txt"), lfPath}) {
    SCOPED_TRACE(path);
    sink.beeps.clear();
    StartFromFile(path);
    ExpectConstitutionOutline();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(window->Session().Run().TempFilePath, path);
  }
  EXPECT_TRUE(fs::is_empty(dir / "run")) << "a chosen file is read in place";
}

TEST_F(StartTest, OutlinesTheClipboardThroughTheTemporaryFile) {
  CreateShown();
  clipboard.SetTextUtf8(ReadAll(TestData("kenpo-plain.utf8.txt")));
  window->ComboBox1->setCurrentIndex(1);  // クリップボード
  window->btnStart->click();
  ExpectConstitutionOutline();
  // Written into the window's private directory, and removed once read.
  const fs::path written = window->Session().Run().TempFilePath;
  EXPECT_EQ(written.parent_path(), dir / "run" / ("kivra-" + std::to_string(::getpid())));
  EXPECT_FALSE(fs::exists(written));
  EXPECT_EQ(fs::status(written.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(waiter.waits, std::vector<int>{30});
  window.reset();
  EXPECT_FALSE(fs::exists(written.parent_path())) << "the directory goes with the window";
}

TEST_F(StartTest, LevelButtonsAndTreeToggleWorkOnTheNewOutline) {
  CreateShown();
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  window->btnLeft->click();
  EXPECT_EQ(Rows().size(), 1u + kChapters);
  EXPECT_EQ(window->lblLevel->text(), QStringLiteral("1/2"));
  EXPECT_EQ(window->Label1->text(), QString::number(kChapters));
  EXPECT_FALSE(window->btnLeft->isEnabled());
  EXPECT_TRUE(window->btnRight->isEnabled());

  window->btnEdazu->click();
  const std::vector<std::string> tree = Rows();
  ASSERT_EQ(tree.size(), 1u + kChapters);
  EXPECT_NE(tree[1], "第一章　天皇");
  EXPECT_NE(tree[1].find("第一章　天皇"), std::string::npos);
  window->btnEdazu->click();
  EXPECT_EQ(Rows()[1], "第一章　天皇");
}

TEST_F(StartTest, SearchSelectsWithoutJumpingAndAUserClickJumps) {
  CreateShown();
  window->ComboBox2->setCurrentIndex(1);  // jump target: クリップボード
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  clipboard.text = "the user's text";

  window->searchBox->setEditText(QStringLiteral("第九条"));
  window->search->click();
  ASSERT_GE(window->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Rows()[static_cast<size_t>(window->ListBox1->ItemIndex())].rfind("第九条", 0), 0u);
  EXPECT_EQ(clipboard.text, "the user's text") << "a search never jumps";
  EXPECT_EQ(window->searchBox->count(), 1);
  EXPECT_EQ(window->searchBox->itemText(0), QStringLiteral("第九条"));

  KivraListBox* list = window->ListBox1;
  const QModelIndex chapter = list->model()->index(1, 0);
  list->scrollTo(chapter);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(chapter).center());
  EXPECT_EQ(clipboard.text, "第一章　天皇");
}

// Qt makes a row current when the focus enters a list without one; that is
// no choice of the user and must not jump. A key on the list still does.
TEST_F(StartTest, FocusEnteringTheListNeverJumps) {
  CreateShown();
  window->ComboBox2->setCurrentIndex(1);  // jump target: クリップボード
  KivraListBox* list = window->ListBox1;
  struct Way {
    const char* name;
    std::function<void()> enter;
  } ways[] = {
      {"Tab from the button before the list",
       [&] {
         window->btnRight->setEnabled(true);
         window->btnRight->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(window->btnRight, Qt::Key_Tab);
       }},
      {"the window activated again with the list focused",
       [&] {
         list->setFocus(Qt::OtherFocusReason);
         QWidget other;  // the user switches to another window and back
         other.show();
         other.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         window->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    window->btnEND->setFocus(Qt::OtherFocusReason);
    StartFromFile(TestData("kenpo-plain.utf8.txt"));  // a fresh list, no row selected
    ASSERT_EQ(list->ItemIndex(), -1);
    clipboard.text = "the user's text";
    sink.beeps.clear();
    way.enter();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(clipboard.text, "the user's text") << "no jump without a click or key";
    EXPECT_TRUE(sink.beeps.empty());
  }
  // The user's key on the focused list is a choice and jumps.
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_GE(list->ItemIndex(), 0);
  EXPECT_EQ(clipboard.text, Rows()[static_cast<size_t>(list->ItemIndex())]);
}

// Targets are found by their system-file bytes. 0xED40 (an NEC-selected IBM
// extension) comes back from Unicode as another code, so the name must not
// make the trip through the combo box's text.
TEST_F(StartTest, TargetNamesKeepTheirSystemFileBytes) {
  const std::string name = Utf8ToCp932("エディタ") + "\xED\x40";
  ASSERT_NE(Utf8ToCp932(Cp932ToUtf8(name)), name) << "the round trip changes the name";
  std::ofstream(dir / "kivra.sys", std::ios::binary)
      << Utf8ToCp932("[飛び先指定]\r\n対象:") << name
      << Utf8ToCp932("\r\n行頭:^{HOME}\r\n検索:^f\r\n終了:\r\n[飛び先指定終了]\r\n"
                     "表題:章\r\n^第[一二三四五六七八九十]+章\r\n終了:\r\n");
  Create(nullptr);
  window->show();
  ASSERT_TRUE(window->Created());
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  EXPECT_EQ(window->Session().Run().JumpTargetName, name);

  // The jump finds the target's scripts (then no window: there is no desktop).
  KivraListBox* list = window->ListBox1;
  const QModelIndex chapter = list->model()->index(1, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(chapter).center());
  ASSERT_FALSE(sink.shown.empty());
  EXPECT_EQ(sink.shown.back().utf8, Cp932ToUtf8(name) + "が見つかりません");
}

// After a Start that ended early the held outline is half overwritten: the
// level buttons and the tree toggle stay off until a run completes.
TEST_F(StartTest, NoOutlineButtonsAfterAStartThatEndedEarly) {
  CreateShown();
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  EXPECT_TRUE(window->btnLeft->isEnabled());
  const std::string plain = (dir / "plain.txt").string();
  std::ofstream(plain) << "no headings here\n";
  StartFromFile(plain);
  for (QPushButton* b : {window->btnLeft, window->btnRight, window->btnEdazu})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  EXPECT_TRUE(window->btnLeft->isEnabled());
  EXPECT_TRUE(window->btnEdazu->isEnabled());
}

TEST_F(StartTest, FailuresEndTheStartWithStartEnabled) {
  CreateShown();
  // A pattern the engine rejects: the platform error box.
  window->StyleBox1->setCurrentIndex(1);
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(sink.shown[0].error);
  EXPECT_EQ(sink.shown[0].utf8,
            "右ブラケット\"]\"が必要です\r\nスタイル「壊れた印」 階層 1: ^第[一二【】");
  EXPECT_EQ(window->lblLevel->text(), QStringLiteral("1"));
  EXPECT_TRUE(window->btnStart->isEnabled());
  EXPECT_TRUE(sink.beeps.empty());

  // No heading in the document: the list stays empty.
  sink.shown.clear();
  window->StyleBox1->setCurrentIndex(0);
  const std::string plain = (dir / "plain.txt").string();
  std::ofstream(plain) << "no headings here\nat all\n";
  StartFromFile(plain);
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Kivraマークの該当行はありません"});
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(window->btnStart->isEnabled());

  // An empty clipboard ends with its message after the wait.
  sink.shown.clear();
  clipboard.Clear();
  window->ComboBox1->setCurrentIndex(1);
  window->btnStart->click();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"クリップボードにテキストが転送されていません"});
  EXPECT_TRUE(window->btnStart->isEnabled());
  EXPECT_EQ(Rows().size(), 0u);
}

// The level label shows the level whose pattern was rejected, not the last
// level that joined the search.
TEST_F(StartTest, RejectedPatternShowsItsLevel) {
  Create(
      "表題:二段目が壊れた\n"
      "^第[一二三四五六七八九十]+章\n"
      "^第(\n"
      "^第[一二三四五六七八九十百]+条\n"
      "終了:\n");
  window->show();
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].utf8,
            "右(閉じ)括弧が必要です\r\nスタイル「二段目が壊れた」 階層 2: ^第(【】");
  EXPECT_EQ(window->lblLevel->text(), QStringLiteral("2"));
  EXPECT_TRUE(Rows().empty());
}

TEST_F(StartTest, PseudoStyleWithoutTextAndWithoutEarlierCommandsAsksForAType) {
  CreateShown();
  window->StyleBox1->setCurrentIndex(2);  // 文字列読み込み
  window->searchBox->setEditText(QString());
  window->btnStart->click();
  const std::vector<std::string> texts = sink.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Kivraタイプを先に選択してください");
  EXPECT_EQ(sink.shown.back().mode, Topmost::Suspend);
  EXPECT_TRUE(window->btnStart->isEnabled());
  EXPECT_EQ(dialogs, 0);
}

TEST_F(StartTest, PseudoStyleOutlinesTheSearchText) {
  CreateShown();
  window->StyleBox1->setCurrentIndex(2);
  window->searchBox->setEditText(QStringLiteral("章　"));
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  EXPECT_EQ(Rows().size(), 1u + kChapters);
  EXPECT_EQ(window->searchBox->itemText(0), QStringLiteral("章　"));
}

TEST_F(StartTest, CommandsArrivingDuringAStartWaitTheirTurn) {
  CreateShown();
  clipboard.SetTextUtf8(ReadAll(TestData("kenpo-plain.utf8.txt")));
  window->ComboBox1->setCurrentIndex(1);  // クリップボード
  int nested = 0;
  waiter.onWait = [&](int64_t) {
    if (nested++ > 0) return;
    // Handlers reached while the Start waits (as a pumped event would).
    window->btnStartClick();
    window->btnCopyClick();
    window->btnRightClick();
  };
  window->btnStart->click();
  EXPECT_EQ(waiter.waits, std::vector<int>{30}) << "no second Start ran";
  EXPECT_TRUE(sink.shown.empty()) << "no copy ran";
  ExpectConstitutionOutline();
  // Once the Start is over, commands run again.
  window->btnCopyClick();
  EXPECT_EQ(sink.shown.size(), 1u);
}

TEST_F(StartTest, ApplicationWithoutADesktopFindsNoWindow) {
  CreateShown();
  window->btnStart->click();  // source アプリケーション, target エディタ
  ASSERT_FALSE(sink.shown.empty());
  EXPECT_NE(sink.shown.back().utf8.find("エディタ"), std::string::npos)
      << sink.shown.back().utf8;
  EXPECT_TRUE(window->btnStart->isEnabled());
  EXPECT_EQ(sink.beeps.size(), 0u);
}

}  // namespace
}  // namespace kivra::testing
