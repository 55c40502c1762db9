// End to end, one editor per run (test_e2e_editors --editor=NAME
// [--desktop=x11|sway|gnome|kwin]): Kivra's own code (the desktop, the Qt
// clipboard and waits in a QGuiApplication, reading from an application,
// the outline library, the jump) drives a real editor through the editor's
// target block of the built sample kivra.sys, on a private session of one
// desktop (e2e_desktop.h: how each starts, how the user's hand clicks and
// copies there, and how the test reads where the caret landed).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QRasterWindow>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "acquire/acquire_document.h"
#include "acquire/application/read_from_application.h"
#include "config/styles.h"
#include "config/system_file.h"
#include "jString/codec.h"
#include "jump/jump_to_heading.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "platform/atspi/atspi_caret_reader.h"
#include "platform/qt/qt_ports.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/editor_rows.h"
#include "tests/e2e/timing_desktop.h"
#include "tests/support/recording_messages.h"
#include "tests/support/sway_session.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"

namespace kivra {
namespace {

using e2e::E2EDesktop;
using e2e::EditorRow;
using e2e::RunPumping;
using testing::ReadFile;
using testing::WaitUntil;
using testing::WriteFile;
using testing::X11Session;
using Messages = testing::RecordingMessages;

std::string S(const std::string& utf8) { return Utf8ToCp932(utf8); }

// Headings of every kind a Japanese document has: repeated ones, half-width
// katakana, full-width letters and blank, the wave dash and minus sign of
// code page 932 (U+FF5E, U+FF0D, as Windows text has them) and of JIS
// (U+301C, U+2212, as Linux input methods type them).
const char* const kDocument =
    "# 取扱説明書\n"            // 0
    "本文。\n"                  // 1
    "## 準備\n"                 // 2
    "一つ目の準備。\n"          // 3
    "## 使い方\n"               // 4
    "## 準備\n"                 // 5
    "二つ目の準備。\n"          // 6
    "# 付録\n"                  // 7
    "## 準備\n"                 // 8
    "三つ目の準備。\n"          // 9
    "## ﾊﾝｶｸｶﾀｶﾅの節\n"         // 10
    "## 全角のＡＢＣ　１２３\n"  // 11
    "## 東京～大阪－京都\n"      // 12
    "## 東京〜大阪−名古屋\n"    // 13
    "## 索引\n";                // 14

const std::vector<std::string> kHeadings = {
    "# 取扱説明書",         "## 準備",   "## 使い方",           "## 準備",
    "# 付録",               "## 準備",   "## ﾊﾝｶｸｶﾀｶﾅの節",   "## 全角のＡＢＣ　１２３",
    "## 東京～大阪－京都",  "## 東京〜大阪−名古屋", "## 索引"};
const char* const kUserText = "the user's own text: 利用者の文 ✓";

// Shared by the whole run: one session, one Qt application, one editor.
struct World {
  const EditorRow* row = nullptr;
  std::string label;   // the row's name, with the desktop when not X11
  std::string skipReason;  // a program is not installed
  std::string setupError;  // the session or the editor did not come up
  std::unique_ptr<E2EDesktop> session;  // the desktop's session and the user's hand
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QRasterWindow> kivraWindow;
  std::unique_ptr<TimingDesktop> desktop;
  // Made once the application exists: it follows the clipboard's owner
  // changes through the application's clipboard.
  std::unique_ptr<IClipboard> clipboard;
  QtWaiter waiter;
  std::string docPath, sysPath, tempPath;
  OutlineModel model;
  bool outlineRead = false;
  int32_t waitTime = 0;
  // The editor's caret over the session's accessibility bus, as the program
  // reads it for an editor whose find must be waited for.
  AtspiCaretReader carets;
};
World* g = nullptr;

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

const std::string& Home() { return g->session->Home(); }

// A file or folder the editor may write: it may run as the session's user.
void WriteDoc(const std::string& path, const std::string& bytes) {
  g->session->WriteUserFile(path, bytes);
}
void MakeFolder(const std::string& path) { g->session->MakeUserFolder(path); }

// A shell command line run in the session (as its user).
std::string InSession(const std::string& command) { return g->session->InSession(command); }

std::string RegexQuoted(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// The row's title pattern for one file.
std::regex TitleRegex(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
  const std::string& home = Home();
  const std::string tildeDir = dir.rfind(home, 0) == 0 ? "~" + dir.substr(home.size()) : dir;
  std::string pattern = g->session->TitlePattern(*g->row);
  pattern = Replace(pattern, "{tildePath}", RegexQuoted(tildeDir + "/" + name));
  pattern = Replace(pattern, "{path}", RegexQuoted(path));
  pattern = Replace(pattern, "{name}", RegexQuoted(name));
  pattern = Replace(pattern, "{tildeDir}", RegexQuoted(tildeDir));
  pattern = Replace(pattern, "{dir}", RegexQuoted(dir));
  return std::regex(pattern);
}

pid_t LaunchEditor(const std::string& path) {
  std::vector<std::string> argv;
  for (const std::string& a : g->row->command) argv.push_back(Replace(a, "{file}", path));
  return g->session->Launch(argv);
}

// The editor's window for `path`, once its title shows the file; 0 when it
// does not come.
WindowId WaitForEditor(const std::string& path) {
  const std::regex title = TitleRegex(path);
  WindowId found = 0;
  WaitUntil([&] {
    for (WindowId w : g->desktop->WindowsTopDown())
      if (std::regex_match(Cp932ToUtf8(g->desktop->WindowTitle(w)), title)) found = w;
    return found != 0;
  }, 30000);
  return found;
}

std::string ClipboardSeenByOthers() { return g->session->ClipboardSeenByOthers(); }

// The user's text, owned by another program (xclip, wl-copy), as after a
// copy there. On Wayland Kivra sees it only once it has the focus again.
void PutUserTextOnClipboard() {
  g->session->CopyAsTheUser(kUserText);
  if (g->session->ClipboardNeedsFocus()) {
    ASSERT_TRUE(WaitUntil([] { return ClipboardSeenByOthers() == kUserText; }, 5000));
    return;
  }
  ASSERT_TRUE(WaitUntil([] {
    g->waiter.Pump();
    return g->clipboard->TextUtf8() == kUserText;
  }, 5000));
}

// Kivra's own window in the desktop's list.
WindowId KivraWindow() { return g->session->KivraWindowId(*g->kivraWindow); }

// The user clicks in Kivra's window, as before a Start or a jump. Qt stamps
// its clipboard ownership with the time of the last event it saw, so a
// program that never had input could not take the clipboard from another.
// As the user's click on Start: Kivra's window is in front once it returns,
// which is where a reading starts from and where it comes back to.
// An editor that has just shown a file may still be raising its own window
// when Kivra asks for the front, and the later request wins; the user then
// clicks again, and so does this.
// Notices the release of a mouse button in any of the test's windows.
class ClicksSeen : public QObject {
 public:
  bool released = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) released = true;
    return false;
  }
};

void ClickKivra() {
  const WindowId kivra = KivraWindow();
  ASSERT_NE(kivra, 0u) << "Kivra's window is not in the list";
  bool inFront = false;
  for (int attempt = 0; attempt < 3 && !inFront; ++attempt) {
    if (attempt > 0) g->waiter.Wait(300);
    inFront = static_cast<bool>(ActivateWindow(*g->desktop, kivra));
  }
  ASSERT_TRUE(inFront) << "Kivra's window did not come to the front";
  if (g->session->ClipboardNeedsFocus()) {
    // Qt learns of the clipboard only while its window has the focus.
    WaitUntil([] {
      g->waiter.Pump();
      return g->kivraWindow->isActive();
    }, 2000);
  }
  // The user's click on it: a Wayland client may set the clipboard only
  // with the serial of an input event it was given, newer than the
  // clipboard's; the user's hand is the test's own, not Kivra's.
  ClicksSeen clicks;
  qApp->installEventFilter(&clicks);
  ASSERT_TRUE(g->session->ClickKivra(*g->kivraWindow)) << "the user's hand could not click Kivra";
  // Kivra's event loop handles the click before the jump starts, as the
  // program's does when the click is the one that starts it: on a busy
  // machine the compositor's events come later than any fixed wait, and a
  // jump begun before them has no input to set the clipboard with.
  WaitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return clicks.released;
  }, 3000);
  qApp->removeEventFilter(&clicks);
  // What the click set off (a clipboard change waiting for it) runs next.
  QElapsedTimer handled;
  handled.start();
  while (handled.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// The text without the markers that jumps checked before typed at line
// starts ("@A@", "@R1@"…), so that the reading test does not depend on
// running first.
std::string WithoutMarkers(const std::string& text) {
  std::string out;
  for (const std::string& line : Lines(text)) {
    size_t at = 0;
    while (at < line.size() && line[at] == '@') {
      const size_t close = line.find('@', at + 1);
      if (close == std::string::npos || close == at + 1) break;
      at = close + 1;
    }
    out += line.substr(at) + "\n";
  }
  if (!text.empty() && text.back() != '\n') out.pop_back();
  return out;
}

std::string WithoutFinalNewline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// What a Start does after the document is in hand: the sample's Markdown
// style over it.
void Extract(OutlineModel& m, const Document& document) {
  Messages messages;
  const LoadSystemFileResult loaded = LoadSystemFile(KIVRA_TEST_BIN_DIR);
  ASSERT_TRUE(loaded.fatalMessage.empty());
  int index = -1;
  for (size_t i = 0; i < loaded.lists.styles.size(); ++i)
    if (loaded.lists.styles[i] == "Markdown") index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  StyleState style;
  SelectStyle(style, index, "Markdown", g->sysPath, "", messages);
  m = OutlineModel{};
  m.FixedLineNumber = style.FixedLineNumber;
  ASSERT_EQ(RunExtraction(m, style.Memo1, document, messages), ExtractionResult::Completed);
  EXPECT_TRUE(messages.shown.empty());
}

struct Rows {
  std::vector<std::string> texts;
  std::vector<int32_t> items;
  bool tree = false;
  ShownRows Shown(const OutlineModel& m) const { return ShownRows(m, items, tree); }
};

// The list as the view shows it, every level, with or without the tree.
Rows ListRows(const OutlineModel& m, bool tree) {
  Rows rows;
  rows.tree = tree;
  for (int k = 1; k <= m.OutlineItemCount; ++k) {
    rows.texts.push_back(m.TextTable[tree ? 1 : 0][k]);
    rows.items.push_back(k);
  }
  return rows;
}

// The headings as Kivra holds them (code page 932), and as expected.
std::vector<std::string> PlainHeadings(const OutlineModel& m) {
  std::vector<std::string> out;
  for (int k = 1; k <= m.OutlineItemCount; ++k) out.push_back(m.ItemTexts()[k]);
  return out;
}
std::vector<std::string> ExpectedHeadings() {
  std::vector<std::string> out;
  for (const std::string& h : kHeadings) out.push_back(S(h));
  return out;
}

AppReadContext ReadContext(Messages& messages, const std::string& sysPath) {
  return AppReadContext{*g->desktop, *g->clipboard, g->waiter, messages, [](bool) {}, sysPath, {},
                        [] { return g->tempPath; }};
}

std::string Target() { return S(g->row->target); }

// Reads the editor's document by select-all and copy, as a Start does.
void ReadBySelectAll() {
  ClickKivra();
  Messages messages;
  AppReadContext ctx = ReadContext(messages, g->sysPath);
  const auto start = std::chrono::steady_clock::now();
  const AppReadResult r = ReadFromApplication(ctx, Target(), Target());
  ASSERT_TRUE(r.ok) << (messages.shown.empty() ? "" : messages.shown[0].utf8);
  EXPECT_FALSE(r.usedFileOutput);
  g->waitTime = r.waitTime;
  ASSERT_TRUE(WaitUntil([] {
    g->waiter.Pump();
    return g->clipboard->HasText();
  }, 10000));
  std::string text = g->clipboard->TextUtf8();
  std::printf("[ figure ] %s: reading by select-all and copy: %.0f ms until the text was in hand\n",
              g->label.c_str(),
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  std::erase(text, '\r');  // line ends are the reader's business
  text = WithoutMarkers(text);
  if (g->row->keepsFinalNewline)
    EXPECT_EQ(text, kDocument);
  else
    EXPECT_EQ(WithoutFinalNewline(text), WithoutFinalNewline(kDocument));
  // The document file a Start writes for the clipboard's text.
  Extract(g->model, Document::FromBytes(ClipboardTextToDocument(text)));
  g->outlineRead = true;
}

// The 0-based line where the editor's caret is, as the test's own route
// tells it; -1 when it cannot.
int MarkedLine(const std::string& marker) {
  return g->session->CaretLine(*g->row, g->docPath, marker);
}

class EditorE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g->skipReason.empty()) KIVRA_SKIP_WITHOUT_X11(g->skipReason);
    if (!g->setupError.empty()) FAIL() << g->setupError;
  }

  // Jumps to `row` and returns the 0-based line where xdotool's marker landed.
  int JumpAndMark(int row, bool tree, const std::string& marker, double* jumpMs) {
    if (!g->outlineRead) ReadBySelectAll();
    PutUserTextOnClipboard();
    const Rows rows = ListRows(g->model, tree);
    ClickKivra();
    Messages messages;
    JumpContext ctx{*g->desktop, *g->clipboard, g->waiter,  messages,
                    g->sysPath,  g->waitTime,  &g->carets};
    const auto start = std::chrono::steady_clock::now();
    JumpToHeading(ctx, rows.Shown(g->model), row, JumpTargetNamed(Target()), Target());
    *jumpMs = std::chrono::duration<double, std::milli>(g->desktop->lastKey - start).count();
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].utf8;

    // On Wayland it comes back once Kivra is in front again: the user
    // clicks Kivra for the next jump.
    if (g->session->ClipboardNeedsFocus()) ClickKivra();
    // The user's text is back, for Kivra and for every other program.
    EXPECT_EQ(g->clipboard->TextUtf8(), kUserText);
    EXPECT_EQ(ClipboardSeenByOthers(), kUserText);
    return MarkedLine(marker);
  }
};

TEST_F(EditorE2E, SelectAllAndCopyGivesTheOutline) {
  PutUserTextOnClipboard();
  ReadBySelectAll();
  EXPECT_EQ(PlainHeadings(g->model), ExpectedHeadings());
  EXPECT_EQ(g->waitTime, 1000);  // the sample's wait time
  // Kivra's own window is in front again.
  EXPECT_EQ(Cp932ToUtf8(g->desktop->WindowTitle(g->desktop->ForegroundWindow())), "Kivra９５");
}

TEST_F(EditorE2E, JumpToAHeading) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(2, false, "@A@", &ms), 4);  // "## 使い方"
  std::printf("[ figure ] %s: jump to a heading: %.0f ms from the call to the last key\n",
              g->label.c_str(), ms);
}

TEST_F(EditorE2E, JumpToTheFirstLineOfTheDocument) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(0, false, "@T@", &ms), 0);  // "# 取扱説明書"
}

TEST_F(EditorE2E, JumpToTheThirdOccurrenceOfARepeatedHeading) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(5, false, "@B@", &ms), 8);  // the third "## 準備"
  std::printf("[ figure ] %s: jump to the third occurrence: %.0f ms from the call to the last key\n",
              g->label.c_str(), ms);
}

TEST_F(EditorE2E, JumpWhileTheTreeIsShown) {
  if (!g->outlineRead) ReadBySelectAll();
  const Rows rows = ListRows(g->model, true);
  ASSERT_EQ(rows.texts.size(), kHeadings.size());
  EXPECT_NE(Cp932ToUtf8(rows.texts[3]), "## 準備");  // a tree prefix is in front
  double ms = 0;
  EXPECT_EQ(JumpAndMark(3, true, "@C@", &ms), 5);  // the second "## 準備"
}

TEST_F(EditorE2E, JumpToJapaneseHeadings) {
  struct Case {
    int row, line;
    const char* what;
  };
  const Case cases[] = {{6, 10, "half-width katakana"},
                        {7, 11, "full-width letters, digits and blank"},
                        {8, 12, "the code page 932 wave dash and minus sign"}};
  int i = 0;
  for (const Case& c : cases) {
    double ms = 0;
    const std::string marker = "@J" + std::to_string(i++) + "@";
    EXPECT_EQ(JumpAndMark(c.row, false, marker, &ms), c.line) << c.what;
  }
}

// In code page 932 U+301C and U+FF5E (and U+2212 and U+FF0D) are one
// character; the editor's search finds the heading only in the form its
// document holds, which the reading keeps for the jump.
TEST_F(EditorE2E, JumpToAHeadingWithTheJisWaveDashAndMinusSign) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(9, false, "@W@", &ms), 13);
}

TEST_F(EditorE2E, RepeatedJumpsLandEveryTime) {
  // Jumps back and forth, each checked: a flaky pause shows up here.
  for (int i = 0; i < 4; ++i) {
    double ms = 0;
    const std::string marker = "@R" + std::to_string(i) + "@";
    const int row = i % 2 == 0 ? 5 : 1;
    EXPECT_EQ(JumpAndMark(row, false, marker, &ms), row == 5 ? 8 : 2) << "round " << i;
  }
}

TEST_F(EditorE2E, FileOutputMethodSavesTheDocumentWhereKivraAsks) {
  if (g->row->saveAsScript.empty()) GTEST_SKIP() << "the row reads by copying only";
  // A second editor, on a copy: Save As leaves it on the temporary file.
  const std::string copy = Home() + "/copy.md";
  WriteDoc(copy, kDocument);
  const pid_t editor = LaunchEditor(copy);
  ASSERT_NE(WaitForEditor(copy), 0u);
  // The path holds every character that means something in a key script.
  const std::string dir = Home() + "/out+(1)%^~{x}";
  MakeFolder(dir);
  // Each reading saves under a new name: the editor goes on editing it.
  const std::string temp = dir + "/reading-1.txt";
  const std::string sys = Home() + "/fileout.sys";
  WriteFile(sys, S("[待ち時間(msec)]\r\n1000\r\n[飛び先指定]\r\n対象:") + Target() +
                     S("\r\n全範:^a\r\nopen:") + g->row->saveAsScript +
                     S("\r\n終了:\r\n[飛び先指定終了]\r\n"));

  ClickKivra();
  Messages messages;
  AppReadContext ctx = ReadContext(messages, sys);
  ctx.newReadingPath = [&temp] { return temp; };
  const AppReadResult r = ReadFromApplication(ctx, Target(), Target());
  ASSERT_TRUE(r.ok) << (messages.shown.empty() ? "" : messages.shown[0].utf8);
  EXPECT_TRUE(r.usedFileOutput);
  EXPECT_EQ(ReadFile(temp), kDocument);
  OutlineModel m;
  Extract(m, Document::FromBytes(ReadFile(temp)));
  EXPECT_EQ(PlainHeadings(m), ExpectedHeadings());
  g->session->Stop(editor);
}

// Always on top as sway allows it: Kivra's window floats (above the tiled
// ones) and is sticky (on every workspace), and goes back into the tiling
// when asked; sway's own tree says so.
TEST_F(EditorE2E, AlwaysOnTopFloatsAndSticksOnSway) {
  if (g->session->Name() != "sway")
    GTEST_SKIP() << "sway's own tree tells it; the other desktops' suites test theirs";
  const std::string state = "swaymsg -t get_tree | python3 -c 'import json,sys\n"
                            "def walk(n, floating):\n"
                            "  if n.get(\"name\") == \"Kivra\uff19\uff15\": print(floating, n.get(\"sticky\"))\n"
                            "  for c in n.get(\"nodes\", []): walk(c, floating)\n"
                            "  for c in n.get(\"floating_nodes\", []): walk(c, True)\n"
                            "walk(json.load(sys.stdin), False)'";
  ASSERT_TRUE(g->desktop->SetAlwaysOnTop(KivraWindow(), true));
  EXPECT_EQ(RunPumping(InSession(state)), "True True\n");
  ASSERT_TRUE(g->desktop->SetAlwaysOnTop(KivraWindow(), false));
  EXPECT_EQ(RunPumping(InSession(state)), "False False\n");
}

// Last, since it leaves a second file open (in a tab, for editors that keep
// one window).
TEST_F(EditorE2E, TheTargetFindsTheEditorsWindowWhicheverFileItShows) {
  // A second file, in another folder: the target finds the editor's window
  // whose title shows it, or the document's.
  const std::string other = Home() + "/別の文書/メモ.txt";
  MakeFolder(Home() + "/別の文書");
  WriteDoc(other, "メモ\n");
  LaunchEditor(other);
  ASSERT_NE(WaitForEditor(other), 0u) << "the editor did not show " << other;
  ClickKivra();
  ASSERT_TRUE(ActivateAppWindow(*g->desktop, Target(), "", 0));
  const std::string front = Cp932ToUtf8(g->desktop->WindowTitle(g->desktop->ForegroundWindow()));
  EXPECT_TRUE(std::regex_match(front, TitleRegex(other)) ||
              std::regex_match(front, TitleRegex(g->docPath)))
      << front;
}

// Whether the user's own select-all and copy in the editor's window (by
// xdotool, read by xclip) gives the document: GNOME Text Editor titles its
// window with the file's name while it is still loading the text, and keys
// sent then are lost (measured: 5 of 6 copies right after the title came
// gave nothing; none after 100 ms did).
bool TextShownByX11Editor(WindowId editor) {
  const std::string expected = WithoutFinalNewline(kDocument);
  return WaitUntil([&] {
    RunPumping("xdotool windowactivate --sync " + std::to_string(editor) +
               " key --clearmodifiers ctrl+a ctrl+c");
    std::string text = RunPumping("xclip -o -selection clipboard 2>/dev/null");
    std::erase(text, '\r');
    return WithoutFinalNewline(text) == expected;
  }, 20000);
}

// "--NAME=VALUE" from the command line; "" when missing.
std::string Argument(int argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  return {};
}

// Starts the session of the run's desktop, points this process at it and
// makes Kivra's desktop for it; "" or what went wrong.
std::string StartSession() {
  World& w = *g;
  const auto pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  if (std::string error = w.session->Start(); !error.empty()) return error;
  static int qtArgc = 1;
  static char qtName[] = "kivra-e2e";
  static char* qtArgv[] = {qtName, nullptr};
  w.app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  e2e::SetE2EWait([](int ms) { g->waiter.Wait(ms); });
  w.clipboard = w.session->MakeKivraClipboard();
  w.kivraWindow = std::make_unique<QRasterWindow>();
  w.kivraWindow->setTitle(QString::fromUtf8("Kivra９５"));
  w.kivraWindow->resize(240, 320);
  w.session->ShowKivraWindow(*w.kivraWindow);
  if (std::string error = w.session->MakeKivraSide(pump); !error.empty()) return error;
  w.desktop = std::make_unique<TimingDesktop>(w.session->KivraDesktop());
  if (w.session->Name() != "x11")
    RunPumping(InSession("gsettings set org.xfce.mousepad.preferences.file session-restore never"));
  return "";
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  World world;
  g = &world;
  const std::string name = Argument(argc, argv, "editor");
  const std::string desktopName = Argument(argc, argv, "desktop");
  world.session = e2e::MakeE2EDesktop(desktopName);
  const bool x11 = world.session != nullptr && world.session->Name() == "x11";
  for (const e2e::EditorRow& row : e2e::EditorRows())
    if (row.name == name && world.session != nullptr &&
        (x11 || std::ranges::count(row.waylandDesktops, world.session->Name()) > 0))
      world.row = &row;
  if (world.row == nullptr) {
    std::fprintf(stderr,
                 "usage: %s --editor=NAME [--desktop=x11|sway|gnome|kwin] (a row of "
                 "tests/e2e/editor_rows.h with a row on that desktop)\n",
                 argv[0]);
    return 2;
  }
  world.label = world.row->name + (x11 ? "" : " on " + world.session->Name());
  std::vector<std::string> tools = world.session->Tools();
  tools.insert(tools.end(), world.row->programs.begin(), world.row->programs.end());
  world.skipReason = X11Session::MissingTools(tools);
  if (world.skipReason.empty()) world.setupError = StartSession();
  if (world.skipReason.empty() && world.setupError.empty()) {
    world.sysPath = std::string(KIVRA_TEST_BIN_DIR) + "kivra.sys";
    // A Japanese folder and file name: titles carry them.
    const std::string docs = Home() + "/文書";
    MakeFolder(docs);
    world.docPath = docs + "/見出し.md";
    world.tempPath = Home() + "/kivratmp.tmp";
    WriteDoc(world.docPath, kDocument);
    LaunchEditor(world.docPath);
    const WindowId editor = WaitForEditor(world.docPath);
    if (editor == 0) {
      world.setupError = world.row->name + " did not show the document; titles seen:";
      for (WindowId w : world.desktop->WindowsTopDown())
        world.setupError += " [" + Cp932ToUtf8(world.desktop->WindowTitle(w)) + "]";
    }
    WaitUntil([] {
      g->waiter.Pump();
      return g->kivraWindow->isExposed();
    }, 3000);
    if (world.setupError.empty() && world.row->titleBeforeText &&
        !(x11 ? TextShownByX11Editor(editor) : WaitUntil([] {
          e2e::E2EWait(200);
          return g->session->ShowsText(*g->row);
        }, 20000)))
      world.setupError = world.row->name + " showed its title but never the document's text";
  }
  // Ends the run with `status`. Qt's Wayland client can hang in its
  // display's teardown, its event thread waiting for a read that another
  // thread prepared and never made (seen once on sway after every test of
  // the row had passed); stopping the compositor first instead makes Qt end
  // the process with a failure of its own. So on a compositor a teardown
  // that has not ended in 20 s ends the process with the results already
  // in; what it started gets its parent-death signal.
  const auto finish = [&world, x11](int status) {
    if (!x11) {
      std::thread([status] {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::fflush(nullptr);
        std::_Exit(status);
      }).detach();
    }
    world.desktop.reset();
    world.session->DropKivraSide();
    world.clipboard.reset();
    world.kivraWindow.reset();
    world.app.reset();
    // Stops the editors, the clipboard helpers, the window manager or
    // compositor, the buses and the server by PID.
    world.session.reset();
    return status;
  };
  if (!world.skipReason.empty()) {
    // The project's test command requires every desktop it can install.
    if (x11 || kivra::testing::X11Required()) return finish(kivra::testing::NoX11Session(world.skipReason));
    return finish(swaysession::NoWaylandSession(world.skipReason));
  }
  return finish(RUN_ALL_TESTS());
}
