// Reading from an application, against the fake desktop, clipboard and
// waits; the file-output method against a real temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "acquire/application/read_from_application.h"
#include "common/kivra_error.h"
#include "jString/codec.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "tests/support/system_file_writer.h"
#include "vbfunc/key_gate.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

std::string S(const char* utf8) { return Utf8ToCp932(utf8); }

const char* const kSystemFile =
    "[待ち時間(msec)]\n1500\n"
    "[飛び先指定]\n"
    "対象:Copier\n全範:^a\n複写:^c\n終了:\n"
    "対象:Saver\n全範:^a\nopen:^+s\n終了:\n"
    "対象:NoCopy\n全範:^a\n終了:\n"
    "対象:Nothing\n行頭:^{HOME}\n検索:^f\n終了:\n"
    "[飛び先指定終了]\n";

const std::string kCtrlA = "D11 D41 U41 U11";
const std::string kCtrlC = "D11 D43 U43 U11";
const std::string kLeftRight = "D25 U25 D27 U27";

// A pause between scripts as logged: waits of at most kPauseWatchMs, the
// keyboard and the foreground looked at after each.
std::string Pause(int ms) {
  std::string log;
  for (; ms > 0; ms -= kPauseWatchMs)
    log += (log.empty() ? "" : " ") + ("[wait " + std::to_string(std::min(ms, kPauseWatchMs)) + "]");
  return log;
}

class AppReadTest : public ::testing::Test {
 protected:
  AppReadTest() : clipboard(desktop), waiter(desktop), sys(kSystemFile) {
    kivra = desktop.AddWindow(S("Kivra９５")).id;
    app = desktop.AddWindow("Copier - doc.txt").id;
    desktop.SetForeground(kivra);
    clipboard.hasText = true;
    clipboard.text = "old";
    tempPath = sys.Dir() + "/reading-1.txt";
  }

  AppReadResult Read(const std::string& target, const std::string& title) {
    AppReadContext ctx{desktop,    clipboard, waiter, messages, [&](bool e) { enabled.push_back(e); },
                       sys.Path(), {},        [&] {
                         ++readingPathsAsked;
                         if (!readingRefusal.empty()) throw FileError(readingRefusal);
                         return tempPath;
                       }};
    desktop.ClearKeyLog();
    return ReadFromApplication(ctx, target, title);
  }

  // The log the path entry leaves, computed by the sender itself.
  std::string PathKeys() {
    FakeDesktop d;
    SendKeyScript(d, PathEntryScript(tempPath));
    return d.KeyLog();
  }

  FakeDesktop desktop;
  testing::FakeClipboard clipboard;
  testing::FakeWaiter waiter;
  testing::RecordingMessages messages;
  testing::TempSystemFile sys;
  std::vector<bool> enabled;
  std::string tempPath;
  int readingPathsAsked = 0;
  std::string readingRefusal;  // thrown by the reading path's provider when set
  WindowId kivra = 0, app = 0;
};

TEST_F(AppReadTest, SelectAllAndCopyThenKivraComesBack) {
  const AppReadResult r = Read("Copier", "Copier");
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.usedFileOutput);
  EXPECT_EQ(r.waitTime, 1500);
  // No pause between the scripts: the desktop settles after each chord, and
  // the copy is awaited as an owner change, from the stamp left by the clear.
  EXPECT_EQ(desktop.KeyLog(), "[clear] [clear] " + kCtrlA + " " + kCtrlC + " " + kLeftRight);
  EXPECT_EQ(r.ownerBeforeCopy, std::optional<uint64_t>(clipboard.changes));
  EXPECT_EQ(desktop.frontRequests, (std::vector<WindowId>{app, kivra}));
  EXPECT_EQ(desktop.ForegroundWindow(), kivra);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AppReadTest, SelectAllWithoutCopyScriptSendsAnEmptyCopy) {
  const AppReadResult r = Read("NoCopy", "Copier");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(desktop.KeyLog(),
            "[clear] [clear] " + kCtrlA + " " + kLeftRight);
}

TEST_F(AppReadTest, NoMethodIsReportedAfterTheClipboardWasEmptied) {
  const AppReadResult r = Read("Nothing", "Copier");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(desktop.KeyLog(), "[clear]");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Nothing" + S(" アプリでの全範囲指定またはファイル出力の方法がありません"));
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  EXPECT_EQ(enabled, std::vector<bool>{true});
  EXPECT_FALSE(clipboard.hasText);
}

TEST_F(AppReadTest, TargetNotRunningIsReportedWithItsTitle) {
  const AppReadResult r = Read("Copier", S("秀丸"));
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, S("秀丸が見つかりません"));
  EXPECT_EQ(enabled, std::vector<bool>{true});
  EXPECT_EQ(desktop.KeyLog(), "[clear]");
}

TEST_F(AppReadTest, WaitTimeThatIsNoIntegerThrows) {
  testing::TempSystemFile bad("[待ち時間(msec)]\n1s\n[飛び先指定]\n[飛び先指定終了]\n");
  AppReadContext ctx{desktop, clipboard, waiter, messages, [](bool) {}, bad.Path(), {}, {}};
  EXPECT_THROW(ReadFromApplication(ctx, "Copier", "Copier"), ConversionError);
  EXPECT_FALSE(clipboard.hasText);
}

// The save dialog opens some time after the file-output script; the path is
// typed only once it is in front, and the application writes the file.
TEST_F(AppReadTest, FileOutputTypesThePathIntoTheDialogOnceItIsInFront) {
  WindowId dialog = 0;
  waiter.onWait = [&](int64_t now) {
    if (dialog == 0 && now >= 400) {  // the dialog maps after 0.4 s
      dialog = desktop.AddWindow("Save As").id;
      desktop.SetForeground(dialog);
    }
    if (desktop.KeyLog().find("D0d U0d") != std::string::npos && !std::filesystem::exists(tempPath))
      std::ofstream(tempPath) << "written by the application";
  };
  const AppReadResult r = Read("Saver", "Copier");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.usedFileOutput);
  EXPECT_EQ(r.filePath, tempPath);
  EXPECT_EQ(readingPathsAsked, 1);
  const std::string log = desktop.KeyLog();
  // ctrl+shift+s, the waits for the dialog, then the path and Enter.
  const size_t pathAt = log.find(PathKeys());
  ASSERT_NE(pathAt, std::string::npos) << log;
  EXPECT_EQ(log.find("D11 D10 D53 U53 U10 U11"), 8u);  // right after "[clear] "
  const std::string beforePath = log.substr(0, pathAt);
  EXPECT_NE(beforePath.find(Pause(300)), std::string::npos);
  EXPECT_GE(waiter.now, 400);
  std::ifstream in(tempPath);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "written by the application");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(desktop.ForegroundWindow(), kivra);
}

// Kivra comes back by its own window, not by a title its help window
// ("Kivra ヘルプ", higher in the stacking order) shares.
TEST_F(AppReadTest, KivraComesBackByItsOwnWindow) {
  const WindowId help = desktop.AddWindow(S("Kivra ヘルプ")).id;
  desktop.SetForeground(kivra);
  for (const char* target : {"Copier", "Saver"}) {
    SCOPED_TRACE(target);
    desktop.SetForeground(kivra);
    Read(target, "Copier");  // Saver: no dialog comes, Kivra comes back all the same
    EXPECT_EQ(desktop.ForegroundWindow(), kivra);
    EXPECT_EQ(std::count(desktop.frontRequests.begin(), desktop.frontRequests.end(), help), 0);
  }
}

// The path is typed only into a new window of the target's own process: a
// window of another program coming to the front meanwhile never gets it.
TEST_F(AppReadTest, SaveDialogMustBeANewWindowOfTheTargetsProcess) {
  desktop.Find(app)->processId = 10;
  struct Case {
    const char* name;
    uint32_t process;
    bool typed;
  } cases[] = {{"another program's window", 11, false}, {"the target's dialog", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.SetForeground(kivra);
    waiter.now = 0;
    WindowId popup = 0;
    waiter.onWait = [&](int64_t) {
      if (popup == 0) {
        popup = desktop.AddWindow("Save As", c.process).id;
        desktop.SetForeground(popup);
        if (c.typed) std::ofstream(tempPath) << "text";
      }
    };
    Read("Saver", "Copier");
    EXPECT_EQ(desktop.KeyLog().find("D0d") != std::string::npos, c.typed) << desktop.KeyLog();
  }
}

// Without a place whose path every keyboard layout can type, the reading is
// refused before any window is brought forward or any key typed.
TEST_F(AppReadTest, FileOutputWithoutATypeablePathIsRefusedBeforeAnyKey) {
  readingRefusal = S("ファイル出力で読み込む先のフォルダがありません。");
  const AppReadResult r = Read("Saver", "Copier");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(desktop.KeyLog(), "[clear]");
  EXPECT_TRUE(desktop.frontRequests.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, readingRefusal);
  EXPECT_EQ(r.waitTime, 1500);
  EXPECT_EQ(enabled, std::vector<bool>{true});
}

TEST_F(AppReadTest, SelectAllNeedsNoReadingPath) {
  readingRefusal = S("使われないはず");
  EXPECT_TRUE(Read("Copier", "Copier").ok);
  EXPECT_EQ(readingPathsAsked, 0);
}

TEST_F(AppReadTest, FileOutputWithoutDialogIsReportedAndNoPathIsTyped) {
  const AppReadResult r = Read("Saver", "Copier");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(desktop.KeyLog().find("D0d"), std::string::npos);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.rfind("Copier", 0), 0u);
  EXPECT_NE(messages.shown[0].text.find(S("保存ダイアログ")), std::string::npos);
  EXPECT_EQ(enabled, std::vector<bool>{true});
  EXPECT_GE(waiter.now, kSaveDialogTimeoutMs);
  EXPECT_LE(waiter.now, kSaveDialogTimeoutMs + 100);
}

TEST_F(AppReadTest, FileThatNeverAppearsEndsTheWaitAfterTenSecondsWithOneBeep) {
  WindowId dialog = 0;
  // The dialog is up at the first wait; the application never writes.
  waiter.onWait = [&](int64_t) {
    if (dialog == 0) dialog = desktop.AddWindow("Save As").id;
    desktop.SetForeground(dialog);
  };
  const AppReadResult r = Read("Saver", "Copier");
  EXPECT_TRUE(r.ok);  // the caller reports the missing file
  EXPECT_FALSE(std::filesystem::exists(tempPath));
  ASSERT_EQ(messages.beeps.size(), 1u);
  EXPECT_EQ(messages.beeps[0], Beep::Question);
  EXPECT_EQ(std::count(enabled.begin(), enabled.end(), false), 100);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AppReadTest, FileStillBeingWrittenIsWaitedFor) {
  WindowId dialog = 0;
  int64_t lastGrowth = 0;
  waiter.onWait = [&](int64_t now) {
    if (dialog == 0) {
      dialog = desktop.AddWindow("Save As").id;
      desktop.SetForeground(dialog);
    }
    const bool entered = desktop.KeyLog().find("D0d U0d") != std::string::npos;
    if (entered && now < 2000) {  // the application writes for a while
      std::ofstream(tempPath, std::ios::app) << "more text ";
      lastGrowth = now;
    }
  };
  Read("Saver", "Copier");
  ASSERT_GT(lastGrowth, 0);
  EXPECT_GE(waiter.now, lastGrowth + kFileStableMs);
}

TEST(PathEntryScript, QuotesEveryCharacterOfTheScriptLanguage) {
  EXPECT_EQ(PathEntryScript("/tmp/a+b^c%d~e{f}(1).tmp"),
            "^a/tmp/a{+}b{^}c{%}d{~}e{{}f{}}{(}1{)}.tmp{ENTER}");
  // A UTF-8 path is typed as its characters.
  EXPECT_EQ(PathEntryScript("/home/見/kivratmp.tmp"), "^a/home/\x8C\xA9/kivratmp.tmp{ENTER}");
}

}  // namespace
}  // namespace kivra
