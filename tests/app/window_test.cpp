// The main window: start-up, its controls, resizing, the about box, help,
// the always-on-top convention around messages, and the default button.
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QPointer>

#include "app/help_window.h"
#include "app/version.h"
#include "tests/app/window_fixture.h"
#include "tests/support/modal_box.h"

namespace kivra::testing {
namespace {

// Every fixture test builds the window with Create or CreateShown, drives it by clicks, keys or
// setters, and then compares the widgets with what the recording sink, the fake clipboard and the
// dialog counter hold. Modal boxes block the call that opens them, so the about box and the Qt
// message boxes run under WhileModal, whose handler inspects the box and clicks it shut. Tests
// that depend on focus, resizing or visible windows use CreateShown. Options such as helpFile must
// be set before the window is created, because Create passes them on at that point.
TEST_F(WindowFixture, StartUpEndsWithAPlainMessageWhenTheSystemFileFails) {
  struct Case {
    const char* name;
    const char* file;  // null: no file
    std::string message;
  };
  const Case cases[] = {
      {"missing", nullptr, ""},
      {"no styles", "[飛び先指定]\n対象:エディタ\n終了:\n[飛び先指定終了]\n",
       "Kivraのデータがありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Create writes a system file only when it is given text, so a file left by an earlier case
    // would otherwise be found by a case that wants none.
    fs::remove(dir / "kivra.sys");
    sink.shown.clear();
    Create(c.file);
    const std::string d = dir.string();
    // Four places are listed in order: beside the program, under the home directory, in the
    // system-wide configuration directory, and in share next to the program directory. With dir as
    // /tmp/x the last one is /tmp/share/kivra/kivra.sys, because it starts from the parent of dir.
    const std::string expected =
        c.file == nullptr
            ? d + "/kivra.sys Kivraシステムファイルがありません\r\n\r\n探した場所:\r\n" + d +
                  "/kivra.sys\r\n" + d + "/home/.config/kivra/kivra.sys\r\n" + d +
                  "/etc/kivra/kivra.sys\r\n" + dir.parent_path().string() + "/share/kivra/kivra.sys"
            : c.message;
    EXPECT_FALSE(window->Created());
    // The whole list is compared, so a second message would fail as well; the assertion also
    // guarantees that the element read next exists.
    ASSERT_EQ(sink.Texts(), std::vector<std::string>{expected});
    EXPECT_EQ(sink.shown[0].mode, Topmost::Keep);
  }
}

TEST_F(WindowFixture, SystemFileOfTheUsersConfigurationIsUsedWhenNoneIsBesideTheProgram) {
  fs::create_directories(dir / "home/.config/kivra");
  WriteSystemFile(dir / "home/.config/kivra/kivra.sys",
                  "表題:私の様式\n^#\n終了:\n");
  TfrmKivra1& w = Create(nullptr);
  ASSERT_TRUE(w.Created()) << (sink.shown.empty() ? "" : sink.Texts()[0]);
  // One style comes from the file and one entry is added by the window itself, which makes 2.
  ASSERT_EQ(w.StyleBox1->count(), 2);
  EXPECT_EQ(w.StyleBox1->itemText(0), QStringLiteral("私の様式"));
  EXPECT_EQ(w.SystemFilePath(), (dir / "home/.config/kivra/kivra.sys").string());
}

TEST_F(WindowFixture, ControlsHaveTheirNamesCaptionsTipsAndPlaces) {
  TfrmKivra1& w = Create();
  ASSERT_TRUE(w.Created());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kivra９５"));
  EXPECT_EQ(w.objectName(), QStringLiteral("frmKivra1"));
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(269, 107));
  EXPECT_EQ(w.frameGeometry().size(), QSize(481, 487));

  struct Case {
    QWidget* widget;
    const char* name;
    QString text, tip;
    QRect place;
  };
  // QAbstractButton covers the push buttons and the check box. Combo boxes fall through to the
  // empty string, which is why their rows below have no text even though they show some.
  const auto text = [](QWidget* widget) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(widget)) return l->text();
    return QString();
  };
  const Case cases[] = {
      {w.btnEND, "btnEND", "終了", "Kivra９５終了だめなら強制終了して", {152, 32, 65, 25}},
      {w.btnStart, "btnStart", "開始", "", {152, 8, 65, 25}},
      {w.btnLeft, "btnLeft", "", "表示階層を上へ", {8, 56, 33, 25}},
      {w.btnRight, "btnRight", "", "表示階層を下に", {104, 56, 33, 25}},
      {w.btnEdazu, "btnEdazu", "枝図", "枝図か通常図かトグル", {152, 56, 65, 25}},
      {w.btnCopy, "btnCopy", "Copy", "アウトラインをクリップボードへコピー", {272, 48, 49, 17}},
      {w.btnHelp, "btnHelp", "Help", "クリックしてみて", {272, 32, 49, 17}},
      {w.btnAbout, "btnAbout", "version", "クリックしてして", {320, 32, 49, 17}},
      {w.ComboBox1, "ComboBox1", "", "入力先", {8, 8, 137, 20}},
      {w.ComboBox2, "ComboBox2", "", "ジャンプ先", {8, 32, 137, 20}},
      {w.CheckBox1, "CheckBox1", "常に手前に", "常に手前に表示ならチェック", {336, 64, 89, 17}},
      {w.StyleBox1, "StyleBox1", "", "アウトライン作成のスタイル指定", {224, 8, 241, 21}},
      {w.search, "search", "下検索", "下を探索", {224, 48, 49, 17}},
      {w.searchBox, "searchBox", "", "検索文字列入力", {224, 64, 105, 20}},
      {w.searchboxup, "searchboxup", "上検索", "上を探索する", {224, 32, 49, 17}},
      {w.lblLevel, "lblLevel", "0/0", "表示階層／全階層", {56, 56, 34, 19}},
      {w.Label1, "Label1", "000", "表示項目数", {64, 72, 18, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.widget->objectName(), QString::fromLatin1(c.name));
    // Finding the same pointer by name proves that the widget really hangs below the window and
    // that no other widget found first shares its name.
    EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(c.name)), c.widget);
    EXPECT_EQ(text(c.widget), c.text);
    EXPECT_EQ(c.widget->toolTip(), c.tip);
    EXPECT_EQ(c.widget->geometry(), c.place);
    EXPECT_TRUE(c.widget->isEnabled());
  }
  EXPECT_FALSE(w.btnLeft->icon().isNull());
  EXPECT_FALSE(w.btnRight->icon().isNull());
  EXPECT_FALSE(w.btnStart->icon().isNull());
  EXPECT_EQ(w.btnEND->font().pixelSize(), 15);
  EXPECT_EQ(w.ListBox1->font().pixelSize(), 16);
  // At most the form's size: smaller where the glyphs of the installed font
  // would not fit the label (caption_fit_test.cpp).
  EXPECT_LE(w.lblLevel->font().pixelSize(), 19);
  EXPECT_TRUE(w.lblLevel->font().bold());
  EXPECT_TRUE(w.btnCopy->font().bold());
  EXPECT_EQ(w.StyleBox1->maxVisibleItems(), 20);
  // What the window never shows is not a widget at all.
  for (const char* gone : {"Memo1", "Memo2", "RichEdit1"})
    EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(gone)), nullptr) << gone;

  const QStringList sources = {"アプリケーション", "クリップボード", "ファイル"};
  for (int i = 0; i < sources.size(); ++i) EXPECT_EQ(w.ComboBox1->itemText(i), sources[i]);
  // The sample file defines one target, and the clipboard entry follows it. The style list works
  // the same way: two styles from the file plus the entry for the search text give 3.
  EXPECT_EQ(w.ComboBox2->count(), 2);
  EXPECT_EQ(w.ComboBox2->itemText(0), QStringLiteral("エディタ"));
  EXPECT_EQ(w.ComboBox2->itemText(1), QStringLiteral("クリップボード"));
  ASSERT_EQ(w.StyleBox1->count(), 3);
  EXPECT_EQ(w.StyleBox1->itemText(2), QStringLiteral("文字列読み込み"));
  EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(w.ComboBox2->currentIndex(), 0);
  EXPECT_EQ(w.StyleBox1->currentIndex(), 0);
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_FALSE(w.WasTopmost);
  EXPECT_EQ(w.searchBox->currentText(), QStringLiteral("検索文字列入力"));
  // The hint in the edit field is only its current text. It must not count as an entry of the
  // search history.
  EXPECT_EQ(w.searchBox->count(), 0);
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(WindowFixture, FocusStartsOnEndAndTabFollowsTheFormOrder) {
  TfrmKivra1& w = CreateShown();
  // focusWidget() is null while the application has no active window, so the window has to be
  // active before the focus is read or keys are sent to it.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(QApplication::focusWidget(), w.btnEND);
  // The list starts with the widget after btnEND and ends with btnEND, so the 16 Tab presses go
  // round the full circle and also check the wrap.
  const std::vector<QWidget*> order = {w.btnStart, w.btnLeft, w.btnRight, w.ListBox1,
                                       w.btnEdazu, w.btnCopy, w.btnHelp, w.btnAbout,
                                       w.ComboBox1, w.ComboBox2, w.CheckBox1, w.StyleBox1,
                                       w.search, w.searchBox, w.searchboxup, w.btnEND};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // The editable combo box hands its focus to its line edit.
    if (focused != nullptr && focused->parentWidget() == w.searchBox) focused = w.searchBox;
    EXPECT_EQ(focused, next) << next->objectName().toStdString();
  }
}

TEST_F(WindowFixture, ResizingFitsOnlyTheList) {
  TfrmKivra1& w = CreateShown();
  const QRect start = w.btnStart->geometry();
  struct Case {
    QSize client;
    QRect list;
  };
  // The list keeps its top left corner at (0, 88) and takes the client width less 5 and the height
  // less 88. For 600 by 500 that is 595 by 412; for 4 by 60 both results would be negative (-1 and
  // -28) and become 0.
  const Case cases[] = {
      {{600, 500}, {0, 88, 595, 412}},
      {{481, 487}, {0, 88, 476, 399}},
      {{4, 60}, {0, 88, 0, 0}},  // too small: the list shrinks to nothing
  };
  for (const Case& c : cases) {
    // A larger minimum size would keep the window from reaching 4 by 60, and the size assertion
    // below would stop the test.
    w.setMinimumSize(1, 1);
    w.resize(c.client);
    QApplication::processEvents();
    ASSERT_EQ(w.size(), c.client);
    EXPECT_EQ(w.ListBox1->geometry(), c.list);
    EXPECT_EQ(w.btnStart->geometry(), start);
  }
}

TEST_F(WindowFixture, AboutBoxIsFreshEveryTime) {
  TfrmKivra1& w = CreateShown();
  // A QPointer turns null when its object is deleted, so the destruction of the box can be checked
  // without touching a dangling pointer.
  QPointer<TAboutBox> first = w.AboutBox();  // created hidden at start-up
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->isVisible());

  std::vector<QString> shownTitles;
  // The second round checks that the box left behind by the first is replaced in its turn, not
  // just the one made at start-up.
  for (int i = 0; i < 2; ++i) {
    // The click does not return while the box is open. The handler runs during that time, and its
    // click on OK lets the outer click finish.
    WhileModal<TAboutBox>([&] { w.btnAbout->click(); }, [&](TAboutBox& box) {
      shownTitles.push_back(box.windowTitle());
      EXPECT_EQ(box.ProductName->text(), QStringLiteral("Kivraジャンプ　95"));
      EXPECT_EQ(box.Version->text(), QStringLiteral("1997/11/02　正式版リリース　"));
      EXPECT_EQ(box.Label1->text(), QStringLiteral("1998/02/21  v.1.10"));
      EXPECT_EQ(box.size(), QSize(298, 213));
      box.OKButton->click();
    });
    EXPECT_FALSE(first) << "the earlier box is destroyed";
    first = w.AboutBox();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
  }
  EXPECT_EQ(shownTitles, (std::vector<QString>{"ﾊﾞｰｼﾞｮﾝ情報", "ﾊﾞｰｼﾞｮﾝ情報"}));
}

TEST_F(WindowFixture, HelpShowsTheFileOrSaysItIsMissing) {
  TfrmKivra1& w = CreateShown();
  w.btnHelp->click();
  ASSERT_EQ(sink.Texts(),
            std::vector<std::string>{"ヘルプファイル " + (dir / "KIVRA.hlp").string() +
                                     " が見つかりません"});
  EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);

  // The file appears only after the window was built and after one failed attempt, so the button
  // has to look for it at each click. The temporary stream closes at the end of this statement,
  // which puts the text on disk before the next click.
  std::ofstream(dir / "KIVRA.hlp") << "# Kivra ヘルプ\n\n見出しの一覧を作ります。\n";
  w.btnHelp->click();
  ASSERT_NE(w.HelpWindow(), nullptr);
  EXPECT_TRUE(w.HelpWindow()->isVisible());
  EXPECT_TRUE(w.HelpWindow()->Browser()->toPlainText().contains(QStringLiteral("見出しの一覧")));
  // Still the one message from the first click: opening the help adds none.
  EXPECT_EQ(sink.shown.size(), 1u);
}

TEST(QtMessageBoxes, ShowModalBoxesTitledKivraWithOk) {
  QtMessageBoxes boxes(nullptr);
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
  };
  std::vector<Seen> seen;
  // The values are copied before the click, since clicking OK ends the modal loop and the checks
  // run after both boxes have closed.
  const auto look = [&](QMessageBox& box) {
    seen.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
    box.button(QMessageBox::Ok)->click();
  };
  // The text goes in as code page 932 and must come out as the same Unicode text, with its CR LF
  // kept.
  WhileModal<QMessageBox>(
      [&] { boxes.ShowMessage(Utf8ToCp932("一行目\r\n二行目"), Topmost::Suspend); }, look);
  WhileModal<QMessageBox>([&] { boxes.ShowError(Utf8ToCp932("'x' は整数ではありません")); }, look);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, QStringLiteral("Kivra"));
  EXPECT_EQ(seen[0].text, QStringLiteral("一行目\r\n二行目"));
  EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(seen[1].title, QStringLiteral("Kivra"));
  EXPECT_EQ(seen[1].text, QStringLiteral("'x' は整数ではありません"));
  EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
}

TEST_F(WindowFixture, TheShippedHelpFileReadsAsFormattedJapaneseText) {
  // Set before CreateShown, because an empty helpFile makes Create pass the path in the test
  // directory, where no help file exists.
  helpFile = KIVRA_HELP_SOURCE;
  TfrmKivra1& w = CreateShown();
  w.btnHelp->click();
  ASSERT_NE(w.HelpWindow(), nullptr);
  const QString text = w.HelpWindow()->Browser()->toPlainText();
  for (const char* part : {"システムファイル kivra.sys", "見出し記号の書き方", "キー操作の書き方",
                           "ジャンプのしくみ", "X11"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
  EXPECT_FALSE(text.contains(QStringLiteral("## "))) << "headings are formatted, not raw";
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(WindowFixture, MessagesUnderTheSuspensionLeaveTheTopmostBandForTheirTime) {
  TfrmKivra1& w = CreateShown();
  std::vector<bool> checkedDuring;
  // The sink calls this from inside ShowMessage, so it records the state of the check box while
  // the message is up, not before or after.
  sink.onMessage = [&](const ShownMessage&) { checkedDuring.push_back(w.CheckBox1->isChecked()); };

  w.btnCopy->click();  // a message under the suspension, not topmost
  EXPECT_EQ(checkedDuring, std::vector<bool>{false});
  EXPECT_FALSE(w.CheckBox1->isChecked());

  // Now the suspension has something to undo: the check box must read false during the message and
  // true again afterwards, with WasTopmost set as well.
  w.CheckBox1->setChecked(true);
  w.btnCopy->click();
  EXPECT_EQ(checkedDuring.back(), false);
  EXPECT_TRUE(w.CheckBox1->isChecked());
  EXPECT_TRUE(w.WasTopmost);

  // The not-found message of the search keeps the window where it is.
  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  w.searchBox->setEditText(QStringLiteral("存在しない語"));
  w.search->click();
  EXPECT_EQ(sink.shown.back().utf8, "<存在しない語>は見つかりませんでした");
  EXPECT_EQ(checkedDuring.back(), true);
  EXPECT_TRUE(w.CheckBox1->isChecked());
}

TEST_F(WindowFixture, EnterPressesStartUnlessAnotherButtonHasTheFocus) {
  TfrmKivra1& w = CreateShown();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // chosenFile is still empty, so a Start asks for a file and gets no name. The dialogs counter
  // therefore tells how many times Enter reached Start.
  w.ComboBox1->setCurrentIndex(2);  // ファイル; the dialog is "cancelled"
  w.ComboBox1->setFocus();
  QTest::keyClick(w.ComboBox1, Qt::Key_Return);
  EXPECT_EQ(dialogs, 1);
  w.searchBox->setFocus();
  // The key goes to the focus widget, since the editable combo box passes its focus to the line
  // edit inside it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(w.searchBox->count(), 0) << "Enter adds nothing to the history";

  w.btnCopy->setFocus();
  QTest::keyClick(w.btnCopy, Qt::Key_Return);
  // The counter stays at 2 because Enter pressed Copy instead of Start. The single message and the
  // text on the clipboard show that the copy ran.
  EXPECT_EQ(dialogs, 2);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(clipboard.hasText);
  EXPECT_TRUE(w.btnStart->isEnabled());
}

}  // namespace
}  // namespace kivra::testing
