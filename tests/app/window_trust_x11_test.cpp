// What the user lends the window stays theirs, seen on a real X server with
// openbox and mousepad: the clipboard (every format, byte for byte, after a
// jump or a reading on every path: success, the editor gone, the focus moved
// away, Escape), the keys (none reaches a window that took the focus in the
// middle of a script) and the list's jumps (only a click of the user jumps,
// never focus entering the list). The user's clipboard belongs to a program
// of its own (clipboard_owner), so every change of owner the window sees
// comes through the X server, late, as it does for a user; xclip and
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
    testing::WriteFile(file, bytes);
    ASSERT_EQ(RunServing({"xclip", "-selection", "clipboard", "-t", type, "-i", file}), 0);
    // Qt sees xclip's ownership before the test goes on.
    ASSERT_TRUE(WaitUntil([&] { return ClipboardAs(type) == bytes; }, 5000));
  }

  // Whether xclip reads exactly `bytes` in `type` (quietly: for polls).
  bool ClipboardHolds(const std::string& type, const std::string& bytes) {
    const std::string out = (dir / "from-clipboard").string();
    return RunServing({"xclip", "-selection", "clipboard", "-t", type, "-o"}, out) == 0 &&
           testing::ReadFile(out) == bytes;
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
    return testing::ReadFile(out);
  }

  // A text and an image on the clipboard, offered together by a program of
  // their own, as a user's application does; it is stopped with the test.
  void PutTextAndImage(const std::string& text, const std::string& png) {
    const std::string textFile = (dir / "user-text").string(), pngFile = (dir / "user-png").string();
    testing::WriteFile(textFile, text);
    testing::WriteFile(pngFile, png);
    owner.pid = SpawnArgs({KIVRA_CLIPBOARD_OWNER, textFile, pngFile});
    ASSERT_GT(owner.pid, 0);
    ASSERT_TRUE(WaitUntil([&] {
      return ClipboardHolds("UTF8_STRING", text) && ClipboardHolds("image/png", png);
    }, 10000));
  }

  // A message box runs the event loop while the user reads it: notices that
  // were on their way (the clipboard's changes of owner) arrive meanwhile.
  // The user closes it once one has, or after two seconds.
  void ReadMessagesLikeAModalBox() {
    sink.onMessage = [](const ShownMessage&) {
      bool noticed = false;
      const QMetaObject::Connection c = QObject::connect(
          QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { noticed = true; });
      WaitUntil([&] { return noticed; }, 2000);
      QObject::disconnect(c);
    };
  }

  void ClickRow(int row) {
    KivraListBox* list = window->ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  }

  // A Start from the clipboard holding `text`, jumps going to mousepad.
  void StartFromClipboardForMousepad(const std::string& text) {
    PutOnClipboard(text, "UTF8_STRING");
    window->ComboBox1->setCurrentText(QStringLiteral("クリップボード"));
    window->ComboBox2->setCurrentText(QStringLiteral("- Mousepad"));
    window->StyleBox1->setCurrentText(QStringLiteral("記号見出し"));
    window->btnStart->click();
  }

  // A Start from mousepad with the sample system file's target for it.
  void StartFromMousepad() {
    window->ComboBox1->setCurrentText(QStringLiteral("アプリケーション"));
    window->ComboBox2->setCurrentText(QStringLiteral("- Mousepad"));
    window->StyleBox1->setCurrentText(QStringLiteral("記号見出し"));
    window->btnStart->click();
  }

  ChildGuard owner{0};
};

const char* kDocument =
    "文書の題\n●第一の見出し\n本文\n◎小見出し\n本文\n●第二の見出し\n本文その二\n";

// A small PNG of a few hundred bytes, made by ImageMagick.
std::string MakePng(const fs::path& dir) {
  const std::string path = (dir / "user-image.png").string();
  EXPECT_EQ(RunToEnd({"convert", "-size", "12x9", "plasma:fractal", "-depth", "8", "-strip",
                      "png:" + path}),
            0);
  return testing::ReadFile(path);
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

// Scripts whose keys from the fifth on would change a document they reach:
// a window that takes the focus from there on must get none of them.
const char* kTypingSystemFile =
    "[待ち時間(msec)]\n300\n"
    "[飛び先指定]\n"
    "対象:- Mousepad\n"
    "全範:^{HOME}^{HOME}abc^a\n"
    "複写:^c\n"
    "行頭:^{HOME}^{HOME}abc^{HOME}\n"
    "検索:^f^a^v~\n"
    "後処:{ESC}\n"
    "終了:\n"
    "[飛び先指定終了]\n"
    "表題:記号見出し\n^●\n^◎\n終了:\n";

enum class Operation { kJump, kReading };
enum class Trouble { kEditorGone, kFocusMoved, kEscapeHeld };

struct TroubleCase {
  const char* name;
  Operation operation;
  Trouble trouble;
  const char* message;  // the one message the user gets
};

class X11TroubleTest : public X11TrustTest, public ::testing::WithParamInterface<TroubleCase> {};

// Whatever stops a jump or a reading, the user's text and image are on the
// clipboard afterwards, byte for byte, they are told once why, and a window
// that took the focus got no key.
TEST_P(X11TroubleTest, TheUsersClipboardComesBackAndNoKeyGoesAstray) {
  const TroubleCase& c = GetParam();
  // The other editor first: the editor of the document is then the topmost
  // one the target "- Mousepad" finds.
  xcb_window_t other = 0;
  if (c.trouble == Trouble::kFocusMoved) {
    other = FindClient(OpenInMousepad("", "other.txt"));
    ASSERT_NE(other, 0u);
  }
  const QString title = OpenInMousepad(kDocument);
  WriteSystemFile(dir / "kivra.sys", kTypingSystemFile);
  CreateOnRealDesktop({});
  if (c.operation == Operation::kJump) {
    StartFromClipboardForMousepad(kDocument);
    ASSERT_EQ(Rows().size(), 3u) << (sink.shown.empty() ? "" : sink.shown.back().utf8);
  }
  if (c.trouble == Trouble::kEditorGone) CloseEditor(title);

  const std::string png = MakePng(dir);
  PutTextAndImage(kUserText.toStdString(), png);
  ReadMessagesLikeAModalBox();
  // Right before the fifth key, "a": the operation has begun typing into the
  // editor, and has looked at the foreground for this key already.
  hand->atKey = 5;
  if (c.trouble == Trouble::kFocusMoved)
    hand->act = [&] { EXPECT_EQ(RunToEnd({"xdotool", "windowactivate", "--sync", std::to_string(other)}), 0); };
  if (c.trouble == Trouble::kEscapeHeld)
    hand->act = [] { EXPECT_EQ(RunToEnd({"xdotool", "keydown", "Escape"}), 0); };
  if (c.operation == Operation::kJump)
    ClickRow(2);
  else
    StartFromMousepad();
  if (c.trouble == Trouble::kEscapeHeld) {
    EXPECT_EQ(RunToEnd({"xdotool", "keyup", "Escape"}), 0);
  }

  ASSERT_EQ(sink.Texts(), std::vector<std::string>{c.message});
  if (c.trouble != Trouble::kEditorGone) {
    EXPECT_GE(hand->downs, 5) << "the trouble never came";
  }
  EXPECT_EQ(ClipboardAs("UTF8_STRING"), kUserText.toStdString());
  const std::string after = ClipboardAs("image/png");
  // Who offers what tells a lost clipboard (someone else's, Kivra's empty
  // one) from one put back without its bytes.
  EXPECT_TRUE(after == png) << "the clipboard holds " << after.size() << " bytes of image/png, "
                            << "the user's image had " << png.size() << "; offered: "
                            << ClipboardAs("TARGETS") << "; owner is Kivra: "
                            << QGuiApplication::clipboard()->ownsClipboard();

  if (c.trouble == Trouble::kFocusMoved) {
    // The other editor's document holds only what the test types into it
    // now: a key of Kivra's that reached it would have come before.
    ASSERT_EQ(RunToEnd({"xdotool", "windowactivate", "--sync", std::to_string(other)}), 0);
    ASSERT_EQ(RunToEnd({"xdotool", "type", "Q"}), 0);
    ASSERT_EQ(RunToEnd({"xdotool", "key", "ctrl+s"}), 0);
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] { return !(saved = testing::ReadFile((dir / "other.txt").string())).empty(); }, 5000));
    EXPECT_EQ(saved.substr(0, saved.find_last_not_of('\n') + 1), "Q");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, X11TroubleTest,
    ::testing::Values(
        TroubleCase{"JumpEditorGone", Operation::kJump, Trouble::kEditorGone,
                    "- Mousepadが見つかりません"},
        TroubleCase{"JumpFocusMoved", Operation::kJump, Trouble::kFocusMoved,
                    "- Mousepad が前面でなくなったため、ジャンプを中止しました。\r\n"
                    "キーはそれ以上送っていません"},
        TroubleCase{"JumpEscape", Operation::kJump, Trouble::kEscapeHeld,
                    "Esc キーが押されたため、ジャンプを中止しました。\r\n"
                    "キーはそれ以上送っていません"},
        TroubleCase{"ReadingEditorGone", Operation::kReading, Trouble::kEditorGone,
                    "- Mousepadが見つかりません"},
        TroubleCase{"ReadingFocusMoved", Operation::kReading, Trouble::kFocusMoved,
                    "- Mousepad が前面でなくなったため、読み込みを中止しました。\r\n"
                    "キーはそれ以上送っていません"},
        TroubleCase{"ReadingEscape", Operation::kReading, Trouble::kEscapeHeld,
                    "Esc キーが押されたため、読み込みを中止しました。\r\n"
                    "キーはそれ以上送っていません"}),
    [](const auto& info) { return std::string(info.param.name); });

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
