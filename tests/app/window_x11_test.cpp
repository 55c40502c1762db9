// The real main window on a real X server with a window manager: its outer
// size and place once framed, always on top through _NET_WM_STATE_ABOVE,
// an outline from a file and from the real clipboard, and a screenshot for
// a person to look at.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstring>

#include "app/version.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/qt/qt_ports.h"
#include "tests/app/window_fixture.h"
#include "tests/app/x11_app_helpers.h"
#include "tests/app/x11_window_fixture.h"
#include "tests/support/modal_box.h"

namespace kivra::testing {
namespace {

// Whether the window manager has put _NET_WM_STATE_ABOVE on the window.
bool IsAbove(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE"), above = Atom(c, "_NET_WM_STATE_ABOVE");
  auto* prop = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(w->winId()), state, XCB_ATOM_ATOM, 0, 64),
      nullptr);
  bool found = false;
  if (prop != nullptr) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(prop));
    const int n = xcb_get_property_value_length(prop) / 4;
    for (int i = 0; i < n; ++i) found = found || atoms[i] == above;
    free(prop);
  }
  return found;
}

std::string OutputPath(const char* name) {
  fs::create_directories(KIVRA_TEST_OUTPUT_DIR);
  return std::string(KIVRA_TEST_OUTPUT_DIR) + "/" + name;
}

class X11WindowTest : public X11WindowFixture {};

TEST_F(X11WindowTest, ReadsFromMousepadAndJumpsToTheClickedHeading) {
  // A document in a real editor, and the sample system file's target for it.
  const QString editorTitle =
      OpenInMousepad("文書の題\n●第一の見出し\n本文\n◎小見出し\n本文\n●第二の見出し\n本文その二\n");
  ASSERT_NE(FindClient(editorTitle), 0u);

  CreateOnRealDesktop(KIVRA_SAMPLE_SYSTEM_FILE);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(window->ComboBox1->currentText(), QStringLiteral("アプリケーション"));
  window->ComboBox2->setCurrentText(QStringLiteral("- Mousepad"));
  window->StyleBox1->setCurrentText(QStringLiteral("記号見出し"));

  window->btnStart->click();
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u) << (sink.shown.empty() ? "" : sink.shown.back().utf8);
  EXPECT_NE(rows[2].find("●第二の見出し"), std::string::npos) << rows[2];
  EXPECT_TRUE(window->btnStart->isEnabled());

  // The user's clipboard text survives the jump.
  QGuiApplication::clipboard()->setText(QStringLiteral("利用者の文字列"));
  KivraListBox* list = window->ListBox1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_TRUE(WaitUntil([] {
    return QGuiApplication::clipboard()->text() == QStringLiteral("利用者の文字列");
  }));
  EXPECT_TRUE(sink.shown.empty()) << sink.shown.back().utf8;

  // The editor now has the heading selected: copy it out of the editor.
  EXPECT_TRUE(WaitUntil([&] { return realDesktop->ForegroundWindow() == FindClient(editorTitle); }));
  ASSERT_EQ(RunToEnd({"xdotool", "key", "ctrl+c"}), 0);
  EXPECT_TRUE(WaitUntil([] {
    return QGuiApplication::clipboard()->text() == QStringLiteral("●第二の見出し");
  }, 5000)) << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(X11WindowTest, TheProgramShowsItsWindowBesideItsSystemFile) {
  const pid_t pid = SpawnProgram(KIVRA_PROGRAM);
  ASSERT_NE(pid, 0);
  const ChildGuard guard{pid};
  // The caption is the form's, with nothing appended.
  const bool shown = WaitUntil([] { return FindClient(QStringLiteral("Kivra９５")) != 0; }, 10000);
  EXPECT_TRUE(shown);
  kill(pid, SIGTERM);
  WaitExit(pid, 5000);
}

TEST_F(X11WindowTest, TheProgramEndsWithAFailureAfterTheMissingFileMessage) {
  // A copy of the program in a folder without kivra.sys.
  const fs::path copy = dir / "kivra";
  fs::copy_file(KIVRA_PROGRAM, copy);
  const pid_t pid = SpawnProgram(copy.string());
  ASSERT_NE(pid, 0);
  const ChildGuard guard{pid};
  xcb_window_t box = 0;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindClient(QStringLiteral("Kivra"))) != 0; }, 10000));
  // The message box's OK: activate it and press Enter.
  ASSERT_EQ(RunToEnd({"xdotool", "windowactivate", "--sync", std::to_string(box)}), 0);
  ASSERT_EQ(RunToEnd({"xdotool", "key", "Return"}), 0);
  EXPECT_EQ(WaitExit(pid, 10000), 1);
}

TEST_F(X11WindowTest, FramedWindowOutlinesAFileAndStaysOnTopOnRequest) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  // The always-on-top band is asked of the window manager through the
  // desktop, as the program does.
  auto x11Desktop = CreateX11Desktop(
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  ASSERT_NE(x11Desktop, nullptr);
  desktop = x11Desktop.get();
  TfrmKivra1& w = CreateShown();
  ASSERT_TRUE(w.Created());

  // Once framed, the outer size is the form's and the list fills the rest.
  EXPECT_TRUE(WaitUntil([&] { return w.frameGeometry().size() == QSize(481, 487); }))
      << w.frameGeometry().width() << "x" << w.frameGeometry().height();
  EXPECT_LT(w.width(), 481);
  EXPECT_EQ(w.ListBox1->geometry(), QRect(0, 88, w.width() - 5, w.height() - 88));
  // A person looks at this one: the window as a new user first sees it.
  QTest::qWait(200);
  EXPECT_TRUE(w.grab().save(QString::fromStdString(OutputPath("kivra-startup.png"))));

  StartFromFile(TestData("kenpo-plain.sjis.txt"));
  EXPECT_EQ(Rows().size(), 115u);
  EXPECT_EQ(w.lblLevel->text(), QStringLiteral("2/2"));
  EXPECT_TRUE(sink.shown.empty());

  // Always on top without re-creating the window.
  const WId before = w.winId();
  w.CheckBox1->setChecked(true);
  EXPECT_TRUE(WaitUntil([&] { return IsAbove(&w); }));
  EXPECT_EQ(w.winId(), before);
  // A message under the suspension takes the window out of the band.
  bool aboveDuringMessage = true;
  sink.onMessage = [&](const ShownMessage&) {
    aboveDuringMessage = !WaitUntil([&] { return !IsAbove(&w); }, 2000);
  };
  w.btnCopy->click();
  EXPECT_FALSE(aboveDuringMessage);
  EXPECT_TRUE(WaitUntil([&] { return IsAbove(&w); }));
  w.CheckBox1->setChecked(false);
  EXPECT_TRUE(WaitUntil([&] { return !IsAbove(&w); }));

  // A person looks at these: the window alone, and the whole screen. A grab
  // paints the widget afresh, so nothing needs to settle first.
  w.ListBox1->SetItemIndex(3);
  w.searchBox->setEditText(QStringLiteral("第九条"));
  EXPECT_TRUE(w.grab().save(QString::fromStdString(OutputPath("kivra-window.png"))));
  WhileModal<TAboutBox>([&] { w.btnAbout->click(); }, [](TAboutBox& box) {
    EXPECT_TRUE(box.grab().save(QString::fromStdString(OutputPath("kivra-about.png"))));
    box.OKButton->click();
  });
  EXPECT_TRUE(fs::exists(OutputPath("kivra-about.png")));
  // The screen is taken once the box is gone and the window is in front again.
  EXPECT_TRUE(WaitUntil([&] {
    return QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() == &w;
  }));
  const std::string screen = OutputPath("kivra-screen.png");
  fs::remove(screen);
  ASSERT_EQ(RunToEnd({"import", "-window", "root", screen}), 0);
  EXPECT_GT(fs::file_size(screen), 0u);
}

TEST_F(X11WindowTest, OutlinesTheRealClipboard) {
  QtClipboard realClipboard;
  Create();
  // The window of this test uses the desktop's clipboard, which it owns.
  window.reset();
  KivraServices s;
  s.boxes = &sink;
  s.clipboard = &realClipboard;
  s.programDir = dir.string() + "/";
  s.helpFile = (dir / "KIVRA.hlp").string();
  window = std::make_unique<TfrmKivra1>(s);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  QGuiApplication::clipboard()->setText(
      QStringLiteral("表題の行\n第一章　総則\n本文\n第一条　目的\n第二章　雑則\n"));
  window->ComboBox1->setCurrentIndex(1);  // クリップボード
  window->btnStart->click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"表題の行", "第一章　総則", "第一条　目的",
                                              "第二章　雑則"}));
  EXPECT_EQ(sink.beeps, std::vector<Beep>{Beep::Default});

  window->btnCopy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("表題の行\r\n第一章　総則\r\n第一条　目的\r\n第二章　雑則\r\n"));
}

}  // namespace
}  // namespace kivra::testing

int main(int argc, char** argv) {
  return kivra::testing::RunOnX11Session(
      argc, argv, {"Xvfb", "openbox", "dbus-daemon", "mousepad", "xdotool"});
}
