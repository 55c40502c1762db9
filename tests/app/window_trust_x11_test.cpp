// What the user lends the window stays theirs, seen on a real X server with
// openbox and mousepad: the clipboard (every format, byte for byte, after a
// jump or a reading that could not reach its window) and the list's jumps
// (only a click of the user jumps, never focus entering the list). xclip and
// xdotool are the independent observers and hands.
#include <QClipboard>
#include <QGuiApplication>

#include "tests/app/x11_window_fixture.h"

namespace kivra::testing {
namespace {

const QString kUserText = QStringLiteral("利用者の文字列");

class X11TrustTest : public X11WindowFixture {
 protected:
  // Closes the editor and waits until the window manager no longer lists it.
  void CloseEditor(const QString& title) {
    for (pid_t pid : editors) x11Session->Stop(pid);
    editors.clear();
    ASSERT_TRUE(WaitUntil([&] { return FindClient(title) == 0; }, 10000));
  }

  // Puts a file on the clipboard through xclip, which then owns it.
  void PutOnClipboard(const std::string& bytes, const std::string& type) {
    const std::string file = (dir / "to-clipboard").string();
    xsession::WriteFile(file, bytes);
    ASSERT_EQ(RunServing({"xclip", "-selection", "clipboard", "-t", type, "-i", file}), 0);
    // Qt sees xclip's ownership before the test goes on.
    ASSERT_TRUE(WaitUntil([&] { return ClipboardAs(type) == bytes; }, 5000));
  }

  // The clipboard in one format as xclip reads it ("" on failure, which is
  // reported).
  std::string ClipboardAs(const std::string& type) {
    const std::string out = (dir / "from-clipboard").string();
    const int status =
        RunServing({"xclip", "-selection", "clipboard", "-t", type, "-o"}, out);
    if (status != 0) {
      ADD_FAILURE() << "xclip -o -t " << type << " exited with " << status;
      return {};
    }
    return xsession::ReadFile(out);
  }

  void ClickRow(int row) {
    KivraListBox* list = window->ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  }

  // A Start from mousepad with the sample system file's target for it.
  void StartFromMousepad() {
    window->ComboBox1->setCurrentText(QStringLiteral("アプリケーション"));
    window->ComboBox2->setCurrentText(QStringLiteral("- Mousepad"));
    window->StyleBox1->setCurrentText(QStringLiteral("記号見出し"));
    window->btnStart->click();
  }
};

const char* kDocument =
    "文書の題\n●第一の見出し\n本文\n◎小見出し\n本文\n●第二の見出し\n本文その二\n";

// A small PNG of a few hundred bytes, made by ImageMagick.
std::string MakePng(const fs::path& dir) {
  const std::string path = (dir / "user-image.png").string();
  EXPECT_EQ(RunToEnd({"convert", "-size", "12x9", "plasma:fractal", "-depth", "8", "-strip",
                      "png:" + path}),
            0);
  return xsession::ReadFile(path);
}

TEST_F(X11TrustTest, AnImageOnTheClipboardSurvivesAJumpIntoMousepadByteForByte) {
  const QString title = OpenInMousepad(kDocument);
  CreateOnRealDesktop(KIVRA_SAMPLE_SYSTEM_FILE);
  StartFromMousepad();
  ASSERT_EQ(Rows().size(), 3u) << (sink.shown.empty() ? "" : sink.shown.back().utf8);

  const std::string png = MakePng(dir);
  ASSERT_GT(png.size(), 100u);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  PutOnClipboard(png, "image/png");

  ClickRow(2);
  // The jump reached mousepad: its caret is on the heading, selected.
  EXPECT_TRUE(WaitUntil([&] { return realDesktop->ForegroundWindow() == FindClient(title); }));
  EXPECT_TRUE(sink.shown.empty()) << sink.shown.back().utf8;
  // Compared as a whole, reported by size: the bytes themselves say little.
  const std::string after = ClipboardAs("image/png");
  EXPECT_TRUE(after == png) << "the clipboard holds " << after.size() << " bytes of image/png, "
                            << "the user's image had " << png.size();
}

TEST_F(X11TrustTest, AJumpWhoseEditorIsGoneLeavesTheUsersTextAsItWas) {
  const QString title = OpenInMousepad(kDocument);
  CreateOnRealDesktop(KIVRA_SAMPLE_SYSTEM_FILE);
  StartFromMousepad();
  ASSERT_EQ(Rows().size(), 3u) << (sink.shown.empty() ? "" : sink.shown.back().utf8);
  CloseEditor(title);

  PutOnClipboard(kUserText.toStdString(), "UTF8_STRING");
  ClickRow(2);
  // The user is told the window is not there, and keeps the text.
  ASSERT_TRUE(WaitUntil([&] { return !sink.shown.empty(); }, 5000));
  EXPECT_EQ(sink.shown.back().utf8, "- Mousepadが見つかりません");
  EXPECT_EQ(ClipboardAs("UTF8_STRING"), kUserText.toStdString());
}

TEST_F(X11TrustTest, AReadingFromAnEditorThatIsGoneLeavesTheUsersTextAsItWas) {
  const QString title = OpenInMousepad(kDocument);
  CreateOnRealDesktop(KIVRA_SAMPLE_SYSTEM_FILE);
  CloseEditor(title);

  PutOnClipboard(kUserText.toStdString(), "UTF8_STRING");
  StartFromMousepad();
  EXPECT_TRUE(Rows().empty());
  ASSERT_FALSE(sink.shown.empty());
  EXPECT_EQ(sink.shown.back().utf8, "- Mousepadが見つかりません");
  EXPECT_EQ(ClipboardAs("UTF8_STRING"), kUserText.toStdString());
}

TEST_F(X11TrustTest, TabIntoAFreshlyFilledListJumpsNowhere) {
  WriteSystemFile(dir / "kivra.sys", kSampleSystemFile);
  CreateOnRealDesktop({});
  // A Start from the clipboard, which is also the jump target.
  PutOnClipboard("表題の行\n第一章　総則\n本文\n第一条　目的\n第二章　雑則\n", "UTF8_STRING");
  window->ComboBox1->setCurrentText(QStringLiteral("クリップボード"));
  window->ComboBox2->setCurrentText(QStringLiteral("クリップボード"));
  ASSERT_EQ(window->ComboBox2->currentText(), QStringLiteral("クリップボード"));
  window->btnStart->click();
  ASSERT_EQ(Rows().size(), 4u) << (sink.shown.empty() ? "" : sink.shown.back().utf8);
  PutOnClipboard(kUserText.toStdString(), "UTF8_STRING");

  // The user's keyboard, from 開始 into the list.
  ASSERT_EQ(RunServing({"xdotool", "windowactivate", "--sync", std::to_string(window->winId())}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == window.get(); }));
  window->btnStart->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return window->btnStart->hasFocus(); }));
  for (int tabs = 0; tabs < 4 && !window->ListBox1->hasFocus(); ++tabs) {
    ASSERT_EQ(RunServing({"xdotool", "key", "Tab"}), 0);
    WaitUntil([] { return false; }, 300);
  }
  ASSERT_TRUE(window->ListBox1->hasFocus());
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(ClipboardAs("UTF8_STRING"), kUserText.toStdString());

  // The same observer sees a jump the user does ask for.
  ClickRow(2);
  std::string seen;
  EXPECT_TRUE(WaitUntil([&] { return (seen = ClipboardAs("UTF8_STRING")) == "第一条　目的"; }, 5000))
      << seen << " / current row " << window->ListBox1->currentIndex().row() << " / "
      << (sink.shown.empty() ? "" : sink.shown.back().utf8);
}

}  // namespace
}  // namespace kivra::testing

int main(int argc, char** argv) {
  return kivra::testing::RunOnX11Session(
      argc, argv, {"Xvfb", "openbox", "dbus-daemon", "mousepad", "xdotool", "xclip", "convert"});
}
