// End to end: Kivra's own code (the X11 desktop, the Qt clipboard and waits
// in a QGuiApplication on xcb, reading from an application, the outline
// library, the jump) drives a real mousepad on a private Xvfb with openbox,
// using the jump target of the built sample kivra.sys. Where the caret
// landed is checked by an independent hand: xdotool types a marker at the
// start of the caret's line and saves, and the file is read back.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRasterWindow>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "acquire/application/read_from_application.h"
#include "config/styles.h"
#include "config/system_file.h"
#include "jString/codec.h"
#include "jump/jump_to_heading.h"
#include "outline/extraction.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/qt/qt_ports.h"
#include "tests/e2e/timing_desktop.h"
#include "tests/x11/x11_session.h"
#include "vbfunc/activate_app_window.h"

namespace kivra {
namespace {

using xsession::ReadFile;
using xsession::WaitUntil;
using xsession::WriteFile;
using xsession::X11Session;

std::string S(const std::string& utf8) { return Utf8ToCp932(utf8); }

const char* const kDocument =
    "# 取扱説明書\n"   // 0
    "本文。\n"          // 1
    "## 準備\n"         // 2
    "一つ目の準備。\n"  // 3
    "## 使い方\n"       // 4
    "## 準備\n"         // 5
    "二つ目の準備。\n"  // 6
    "# 付録\n"          // 7
    "## 準備\n"         // 8
    "三つ目の準備。\n"  // 9
    "## 索引\n";        // 10

const std::vector<std::string> kHeadings = {"# 取扱説明書", "## 準備", "## 使い方", "## 準備",
                                            "# 付録",       "## 準備", "## 索引"};
const char* const kUserText = "the user's own text: 利用者の文 ✓";
const char* const kTarget = "- Mousepad";  // the sample's jump target

class Messages : public IUserMessages {
 public:
  void ShowMessage(const std::string& cp932Text, Topmost) override {
    shown.push_back(Cp932ToUtf8(cp932Text));
  }
  void SoundBeep(Beep) override {}
  std::vector<std::string> shown;
};

// Shared by the whole suite: one session, one Qt application, one editor.
struct World {
  std::string skipReason;
  std::unique_ptr<X11Session> session;
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QRasterWindow> kivraWindow;
  std::unique_ptr<IDesktop> x11;
  std::unique_ptr<TimingDesktop> desktop;
  QtClipboard clipboard;
  QtWaiter waiter;
  std::string docPath, sysPath, tempPath;
  pid_t editor = -1;
  OutlineModel model;
  bool outlineRead = false;
  int32_t waitTime = 0;
};
World* g = nullptr;

// A command's output, while Kivra's events keep flowing (it may be asking
// Kivra for the clipboard).
std::string RunPumping(const std::string& command) {
  auto result = std::async(std::launch::async, [command] {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[512];
      size_t got;
      while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
      pclose(p);
    }
    return out;
  });
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    g->waiter.Wait(10);
  return result.get();
}

std::string ClipboardSeenByOthers() {
  return RunPumping("xclip -o -selection clipboard 2>/dev/null");
}

// The user's text, owned by another program (xclip), as after a copy there.
void PutUserTextOnClipboard() {
  const std::string file = g->session->Home() + "/user-text.txt";
  WriteFile(file, kUserText);
  g->session->Launch({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
  ASSERT_TRUE(WaitUntil(5000, [] {
    g->waiter.Pump();
    return g->clipboard.TextUtf8() == kUserText;
  }));
}

// The user clicks in Kivra's window, as before a Start or a jump. Qt stamps
// its clipboard ownership with the time of the last event it saw, so a
// program that never had input could not take the clipboard from another.
void ClickKivra() {
  const std::string id = std::to_string(g->kivraWindow->winId());
  RunPumping("xdotool mousemove --window " + id + " 20 20 click 1");
  g->waiter.Wait(50);
}

bool WaitForEditor(const std::string& path) {
  return WaitUntil(20000, [&] {
    for (WindowId w : g->desktop->WindowsTopDown())
      if (Cp932ToUtf8(g->desktop->WindowTitle(w)) == path + " - Mousepad") return true;
    return false;
  });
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

// What a Start does after the document is in hand: the sample's Markdown
// style over it.
void Extract(OutlineModel& m, const std::string& cp932Document) {
  Messages messages;
  const LoadSystemFileResult loaded = LoadSystemFile(KIVRA_TEST_BIN_DIR);
  ASSERT_TRUE(loaded.fatalMessage.empty());
  int index = -1;
  for (size_t i = 0; i < loaded.lists.styles.size(); ++i)
    if (loaded.lists.styles[i] == "Markdown") index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  StyleState style;
  SearchBoxState box;
  SelectStyle(style, index, "Markdown", g->sysPath, box, messages);
  m = OutlineModel{};
  m.TreeDiagramFlag = style.TreeDiagramFlag;
  m.InitialLevel = style.InitialLevel;
  m.FixedLineNumber = style.FixedLineNumber;
  ASSERT_EQ(RunExtraction(m, style.Memo1, cp932Document, messages), ExtractionResult::Completed);
  m.ShownLevel = m.MaxLevel;
  EXPECT_TRUE(messages.shown.empty());
}

struct Rows {
  std::vector<std::string> texts;
  std::vector<int> items;
};

// The list as the view shows it, every level, with or without the tree.
Rows ShownRows(OutlineModel& m, bool tree) {
  m.TreeDiagramFlag = tree;
  m.TextTableSelector = tree ? 1 : 0;
  Rows rows;
  for (int k = 1; k <= m.OutlineItemCount; ++k) {
    if (m.ItemLevel(k) > m.ShownLevel) continue;
    rows.texts.push_back(m.ShownText(k));
    rows.items.push_back(k);
  }
  return rows;
}

std::vector<std::string> PlainHeadings(const OutlineModel& m) {
  std::vector<std::string> out;
  for (int k = 1; k <= m.OutlineItemCount; ++k) out.push_back(Cp932ToUtf8(m.ItemTexts()[k]));
  return out;
}

AppReadContext ReadContext(Messages& messages, const std::string& sysPath,
                           const std::string& readingPath = g->tempPath) {
  return AppReadContext{*g->desktop, g->clipboard, g->waiter, messages, [](bool) {}, sysPath,
                        [readingPath] { return readingPath; }};
}

// Reads mousepad's document by select-all and copy, as a Start does.
void ReadBySelectAll() {
  ClickKivra();
  Messages messages;
  AppReadContext ctx = ReadContext(messages, g->sysPath);
  const AppReadResult r = ReadFromApplication(ctx, S(kTarget), S(kTarget));
  ASSERT_TRUE(r.ok) << (messages.shown.empty() ? "" : messages.shown[0]);
  EXPECT_FALSE(r.usedFileOutput);
  g->waitTime = r.waitTime;
  ASSERT_TRUE(WaitUntil(10000, [] {
    g->waiter.Pump();
    return g->clipboard.HasText();
  }));
  std::string text = g->clipboard.TextUtf8();
  std::erase(text, '\r');  // line ends are the reader's business
  EXPECT_EQ(text, kDocument);
  Extract(g->model, Utf8ToCp932(text));
  g->outlineRead = true;
}

class MousepadE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g->skipReason.empty()) GTEST_SKIP() << g->skipReason;
  }

  // Jumps to `row` and returns the 0-based line where xdotool's marker landed.
  int JumpAndMark(int row, bool tree, const std::string& marker, double* jumpMs) {
    return JumpAndMarkIn(S(kTarget), g->sysPath, g->docPath, row, tree, marker, jumpMs);
  }

  int JumpAndMarkIn(const std::string& target, const std::string& sysPath,
                    const std::string& docPath, int row, bool tree, const std::string& marker,
                    double* jumpMs) {
    if (!g->outlineRead) ReadBySelectAll();
    PutUserTextOnClipboard();
    Rows rows = ShownRows(g->model, tree);
    ClickKivra();
    Messages messages;
    JumpContext ctx{*g->desktop, g->clipboard, g->waiter, messages, sysPath, g->waitTime};
    const auto start = std::chrono::steady_clock::now();
    JumpToHeading(ctx, g->model, rows.texts, row, target, target,
                  [&](int r) { return rows.items[static_cast<size_t>(r)]; });
    *jumpMs = std::chrono::duration<double, std::milli>(g->desktop->lastKey - start).count();
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];

    // The user's text is back, for Kivra and for every other program.
    EXPECT_EQ(g->clipboard.TextUtf8(), kUserText);
    EXPECT_EQ(ClipboardSeenByOthers(), kUserText);

    RunPumping("xdotool key --clearmodifiers Home type --delay 20 '" + marker + "'");
    RunPumping("xdotool key --clearmodifiers ctrl+s");
    int line = -1;
    WaitUntil(5000, [&] {
      g->waiter.Pump();
      const std::vector<std::string> lines = Lines(ReadFile(docPath));
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(marker, 0) == 0) line = static_cast<int>(i);
      return line >= 0;
    });
    return line;
  }
};

TEST_F(MousepadE2E, SelectAllAndCopyGivesTheOutline) {
  PutUserTextOnClipboard();
  ReadBySelectAll();
  EXPECT_EQ(PlainHeadings(g->model), kHeadings);
  EXPECT_EQ(g->waitTime, 1000);  // the sample's wait time
  // Kivra's own window is in front again.
  EXPECT_EQ(Cp932ToUtf8(g->desktop->WindowTitle(g->desktop->ForegroundWindow())), "Kivra９５");
}

TEST_F(MousepadE2E, JumpToAHeading) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(2, false, "@A@", &ms), 4);  // "## 使い方"
  std::printf("[ figure ] jump to a heading: %.0f ms from the call to the last key\n", ms);
}

TEST_F(MousepadE2E, JumpToTheThirdOccurrenceOfARepeatedHeading) {
  double ms = 0;
  EXPECT_EQ(JumpAndMark(5, false, "@B@", &ms), 8);  // the third "## 準備"
  std::printf("[ figure ] jump to the third occurrence: %.0f ms from the call to the last key\n", ms);
}

TEST_F(MousepadE2E, JumpWhileTheTreeIsShown) {
  if (!g->outlineRead) ReadBySelectAll();
  const Rows rows = ShownRows(g->model, true);
  ASSERT_EQ(rows.texts.size(), kHeadings.size());
  EXPECT_NE(Cp932ToUtf8(rows.texts[3]), "## 準備");  // a tree prefix is in front
  double ms = 0;
  EXPECT_EQ(JumpAndMark(3, true, "@C@", &ms), 5);  // the second "## 準備"
  std::printf("[ figure ] jump with the tree shown: %.0f ms from the call to the last key\n", ms);
}

TEST_F(MousepadE2E, RepeatedJumpsLandEveryTime) {
  // The same jump over and over, each checked: a flaky pause shows up here.
  for (int i = 0; i < 5; ++i) {
    double ms = 0;
    const std::string marker = "@R" + std::to_string(i) + "@";
    const int row = i % 2 == 0 ? 5 : 1;
    EXPECT_EQ(JumpAndMark(row, false, marker, &ms), row == 5 ? 8 : 2) << "round " << i;
  }
}

TEST_F(MousepadE2E, FileOutputMethodSavesTheDocumentWhereKivraAsks) {
  // A second editor, on a copy: Save As leaves it on the temporary file.
  const std::string copy = g->session->Home() + "/docs/copy.md";
  WriteFile(copy, kDocument);
  const pid_t editor = g->session->Launch({"mousepad", "--disable-server", copy});
  ASSERT_TRUE(WaitForEditor(copy));
  // The path holds every character that means something in a key script.
  const std::string dir = g->session->Home() + "/out+(1)%^~{x}";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  const std::string temp = dir + "/reading-1.txt";
  const std::string sys = g->session->Home() + "/fileout.sys";
  std::string sysText = S("[待ち時間(msec)]\r\n1000\r\n[飛び先指定]\r\n対象:") + S(kTarget) +
                        S("\r\n全範:^a\r\nopen:^+s\r\n終了:\r\n[飛び先指定終了]\r\n");
  WriteFile(sys, sysText);

  ClickKivra();
  Messages messages;
  AppReadContext ctx = ReadContext(messages, sys, temp);
  const AppReadResult r = ReadFromApplication(ctx, S(kTarget), S(kTarget));
  ASSERT_TRUE(r.ok) << (messages.shown.empty() ? "" : messages.shown[0]);
  EXPECT_TRUE(r.usedFileOutput);
  EXPECT_EQ(r.filePath, temp);
  EXPECT_EQ(ReadFile(temp), kDocument);
  OutlineModel m;
  Extract(m, DocumentToCp932(ReadFile(temp)));
  EXPECT_EQ(PlainHeadings(m), kHeadings);
  g->session->Stop(editor);
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  kivra::World world;
  kivra::g = &world;
  world.skipReason = kivra::X11Session::MissingTools(
      {"Xvfb", "openbox", "mousepad", "xdotool", "xclip", "dbus-daemon"});
  if (world.skipReason.empty()) {
    world.session = std::make_unique<kivra::X11Session>();
    if (!world.session->Start(true)) world.skipReason = "X session: " + world.session->Error();
  }
  if (world.skipReason.empty()) {
    world.session->ExportToThisProcess();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int qtArgc = 1;
    static char name[] = "kivra-e2e";
    static char* qtArgv[] = {name, nullptr};
    world.app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    world.kivraWindow = std::make_unique<QRasterWindow>();
    world.kivraWindow->setTitle(QString::fromUtf8("Kivra９５"));
    world.kivraWindow->resize(240, 320);
    world.kivraWindow->show();
    world.x11 = kivra::CreateX11Desktop(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    world.desktop = std::make_unique<kivra::TimingDesktop>(*world.x11);
    world.sysPath = std::string(KIVRA_TEST_BIN_DIR) + "kivra.sys";
    const std::string docs = world.session->Home() + "/docs";
    if (std::system(("mkdir -p '" + docs + "'").c_str()) != 0) world.skipReason = "mkdir failed";
    world.docPath = docs + "/manual.md";
    world.tempPath = world.session->Home() + "/reading.txt";
    kivra::WriteFile(world.docPath, kivra::kDocument);
    world.editor = world.session->Launch({"mousepad", "--disable-server", world.docPath});
    if (!kivra::WaitForEditor(world.docPath)) world.skipReason = "mousepad did not open";
    kivra::WaitUntil(3000, [] {
      kivra::g->waiter.Pump();
      return kivra::g->kivraWindow->isExposed();
    });
  }
  const int result = RUN_ALL_TESTS();
  world.desktop.reset();
  world.x11.reset();
  world.kivraWindow.reset();
  world.app.reset();
  world.session.reset();  // stops the editor, xclip, openbox, the bus and Xvfb by PID
  return result;
}
