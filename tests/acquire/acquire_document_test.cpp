// Document acquisition with a fake clipboard and a clock that moves only when
// the code waits: the clipboard wait, the document file, the file source and
// the branches of the application source.
#include "acquire/acquire_document.h"
#include "userfiles/private_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "jString/codec.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"

namespace kivra::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char kNoClipboardText[] = "クリップボードにテキストが転送されていません";
const char kNoFile[] =
    "データ読み込みに失敗した模様。\r\n待ち時間を増やすか\r\nクリップボードを確かめるか\r\n"
    "再度開始からやり直す";
const char kEmptyFile[] =
    "読み込み用のファイルになにも入っていません。\r\nアプリケーションから直接読み込んでいる場合は\r\n"
    "メモリの制限にひっかかっている可能性があります。\r\nファイルから読み込んでください";

class AcquireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kivra_acquire_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    UserEnvironment env;
    env.xdgRuntimeDir = (dir / "run").string();
    tempDir = std::make_unique<PrivateTempDir>(env);
    ctx.tempDir = tempDir.get();
  }
  void TearDown() override {
    tempDir.reset();
    fs::remove_all(dir);
  }

  // source: the caption the user chose.
  AcquireResult Acquire(const std::string& source, const std::string& target) {
    const std::map<std::string, DocumentSource> sources = {
        {"アプリケーション", DocumentSource::Application},
        {"クリップボード", DocumentSource::Clipboard},
        {"ファイル", DocumentSource::File}};
    return AcquireDocument(ctx, m, sources.at(source), JumpTargetNamed(Utf8ToCp932(target)),
                           waitTime);
  }
  // Where the clipboard's text is written: the private directory.
  fs::path TempFile() const { return fs::path(tempDir->Path()) / "clipboard.txt"; }

  fs::path dir;
  std::unique_ptr<PrivateTempDir> tempDir;
  RecordingMessages sink;
  FakeClipboard clipboard;
  FakeWaiter waiter;
  std::vector<bool> startEnabled;  // every change of btnStart, in order
  std::vector<std::string> appCalls;
  AppReadResult appOutcome;
  std::string chosenFile;
  int dialogs = 0;
  AcquireContext ctx{clipboard,
                     waiter,
                     sink,
                     [this](bool e) { startEnabled.push_back(e); },
                     [this] {
                       ++dialogs;
                       return chosenFile;
                     },
                     [this](const std::string& target, const std::string& title) {
                       appCalls.push_back(Cp932ToUtf8(target) + "|" + Cp932ToUtf8(title));
                       return appOutcome;
                     },
                     nullptr,
                     {}};
  RunState m;
  int32_t waitTime = 0;
};

TEST_F(AcquireTest, EmptyClipboardBeepsAfterTwoSecondsAndGivesUpAfterTen) {
  int64_t beepAt = -1;
  sink.onBeep = [&](Beep) { beepAt = waiter.now; };
  EXPECT_EQ(Acquire("クリップボード", "クリップボード"), AcquireResult::Failed);

  ASSERT_EQ(waiter.waits.size(), 51u);
  EXPECT_EQ(waiter.waits.front(), 30);
  for (size_t i = 1; i < waiter.waits.size(); ++i) EXPECT_EQ(waiter.waits[i], 200);
  EXPECT_EQ(sink.beeps, std::vector<Beep>{Beep::Question});
  EXPECT_EQ(beepAt, 30 + 10 * 200);
  ASSERT_EQ(sink.Texts(), std::vector<std::string>{kNoClipboardText});
  EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);
  ASSERT_FALSE(startEnabled.empty());
  EXPECT_FALSE(startEnabled.front());
  EXPECT_TRUE(startEnabled.back());
  EXPECT_FALSE(fs::exists(TempFile()));
}

TEST_F(AcquireTest, TextArrivingDuringTheWaitIsWrittenAsCp932WithCrLf) {
  waiter.onWait = [&](int64_t now) {
    if (now >= 30 + 3 * 200) {
      clipboard.hasText = true;
      clipboard.text = "見出し〜一\nline two\rthree\r\nfour";
    }
  };
  std::ofstream(TempFile()) << "an older document that is replaced";
  EXPECT_EQ(Acquire("クリップボード", "クリップボード"), AcquireResult::Ready);
  EXPECT_EQ(waiter.waits.size(), 4u);
  EXPECT_TRUE(sink.beeps.empty());
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(ReadAll(TempFile()), "見出し〜一\r\nline two\r\nthree\r\nfour");
  EXPECT_EQ(m.TempFilePath, TempFile().string());
  EXPECT_EQ(fs::status(TempFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Cp932ToUtf8(m.TargetWindowTitle), "クリップボード");
  EXPECT_EQ(clipboard.text, "見出し〜一\nline two\rthree\r\nfour");  // left as it was
}

TEST_F(AcquireTest, TextAlreadyThereIsTakenAfterThirtyMillisecondsWithoutDisablingStart) {
  clipboard.SetTextUtf8("第一章\n");
  // Whatever the jump target is, the clipboard source reads the clipboard,
  // and the application source with the clipboard target drives nothing.
  for (const char* source : {"クリップボード", "アプリケーション"}) {
    for (const char* target : {"クリップボード", "エディタ"}) {
      if (std::string(source) == "アプリケーション" && std::string(target) == "エディタ")
        continue;
      SCOPED_TRACE(std::string(source) + "/" + target);
      waiter.waits.clear();
      startEnabled.clear();
      EXPECT_EQ(Acquire(source, target), AcquireResult::Ready);
      EXPECT_EQ(waiter.waits, std::vector<int>{30});
      EXPECT_TRUE(startEnabled.empty());
      EXPECT_EQ(ReadAll(TempFile()), "第一章\r\n");
    }
  }
  EXPECT_TRUE(appCalls.empty());
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(AcquireTest, ApplicationSourceDrivesTheTargetAndThenReadsTheClipboard) {
  appOutcome = {true, false, 750, ""};
  clipboard.SetTextUtf8("text copied by the editor");
  EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Ready);
  ASSERT_EQ(appCalls.size(), 1u);
  EXPECT_EQ(appCalls[0], "エディタ|エディタ");
  EXPECT_EQ(waitTime, 750);
  EXPECT_EQ(ReadAll(TempFile()), "text copied by the editor");
}

// The copy of a reading by select-all is awaited as a change of the
// clipboard's owner: taken at the first look after it, not at a fixed time.
TEST_F(AcquireTest, ApplicationCopyIsTakenOnceTheClipboardChangesOwner) {
  struct Case {
    int64_t copiedAt;  // when the application takes the clipboard
    bool startDisabled;
  };
  const Case cases[] = {{0, false}, {15, false}, {450, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copiedAt);
    clipboard.Clear();
    appOutcome = {true, false, 1000, "", clipboard.OwnerStamp()};
    waiter.now = 0;
    waiter.waits.clear();
    startEnabled.clear();
    clipboard.reads = 0;
    bool copied = false;
    const auto copy = [&](int64_t now) {
      if (!copied && now >= c.copiedAt) {
        clipboard.SetTextUtf8("copied by the editor\n");
        copied = true;
      }
    };
    copy(0);  // a copy that was done before Kivra came back
    waiter.onWait = copy;
    EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Ready);
    EXPECT_EQ(waiter.now, c.copiedAt);
    for (int w : waiter.waits) EXPECT_EQ(w, kOwnerWatchMs);
    EXPECT_EQ(startEnabled, c.startDisabled ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_TRUE(sink.beeps.empty());
    EXPECT_EQ(ReadAll(TempFile()), "copied by the editor\r\n");
  }
}

// An owner that takes the clipboard again under the same stamp is still
// found, by the poll every 200 ms.
TEST_F(AcquireTest, ApplicationCopyWithoutAnOwnerChangeIsFoundByThePoll) {
  clipboard.Clear();
  appOutcome = {true, false, 1000, "", clipboard.OwnerStamp()};
  waiter.onWait = [&](int64_t now) {
    if (now >= 300) {
      clipboard.hasText = true;  // no change of owner
      clipboard.text = "same owner";
    }
  };
  EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Ready);
  EXPECT_EQ(waiter.now, 400);
  EXPECT_EQ(clipboard.reads, 3);  // at 0, 200 and 400 ms: not at every look
  EXPECT_EQ(ReadAll(TempFile()), "same owner");
}

// A copy that never comes: the deadline ends the wait with the message,
// after the beep at two seconds; an owner without text (another program's
// image) is asked once, not at every look.
TEST_F(AcquireTest, ApplicationCopyThatNeverComesEndsWithTheMessage) {
  clipboard.Clear();
  appOutcome = {true, false, 1000, "", clipboard.OwnerStamp()};
  int64_t beepAt = -1;
  sink.onBeep = [&](Beep) { beepAt = waiter.now; };
  waiter.onWait = [&](int64_t now) {
    if (now == 50) clipboard.TakeByOther({{"image/png", "\x89PNG"}});
  };
  EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Failed);
  EXPECT_EQ(waiter.now, 10000);
  EXPECT_EQ(sink.beeps, std::vector<Beep>{Beep::Question});
  EXPECT_EQ(beepAt, 2000);
  ASSERT_EQ(sink.Texts(), std::vector<std::string>{kNoClipboardText});
  EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);
  EXPECT_EQ(startEnabled, (std::vector<bool>{false, true}));
  EXPECT_LE(clipboard.reads, 52);  // every 200 ms, and once for the new owner
  EXPECT_FALSE(fs::exists(TempFile()));
}

TEST_F(AcquireTest, ApplicationThatSavedTheFileItselfLeavesTheClipboardAlone) {
  const fs::path saved = dir / "reading-20261216-063000.txt";
  appOutcome = {true, true, 0, saved.string()};
  std::ofstream(saved, std::ios::binary) << "saved by the editor\r\n";
  EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Ready);
  EXPECT_EQ(clipboard.reads, 0);
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_EQ(m.TempFilePath, saved.string()) << "the application's own copy is read";
  EXPECT_FALSE(fs::exists(TempFile()));
}

TEST_F(AcquireTest, FailedApplicationReadEndsWithStartEnabled) {
  // The reading loaded its wait time before it failed: the next jump waits it.
  waitTime = 500;
  appOutcome = {false, false, 1200, ""};
  EXPECT_EQ(Acquire("アプリケーション", "エディタ"), AcquireResult::Failed);
  EXPECT_EQ(startEnabled, std::vector<bool>{true});
  EXPECT_EQ(clipboard.reads, 0);
  EXPECT_EQ(waitTime, 1200);
}

TEST_F(AcquireTest, FileSource) {
  const fs::path chosen = dir / "文書.txt";
  std::ofstream(chosen, std::ios::binary) << "x\r\n";
  chosenFile = chosen.string();
  EXPECT_EQ(Acquire("ファイル", "エディタ"), AcquireResult::Ready);
  EXPECT_EQ(m.TempFilePath, chosen.string());
  EXPECT_EQ(Cp932ToUtf8(m.TargetWindowTitle), "エディタ");
  EXPECT_EQ(Cp932ToUtf8(m.JumpTargetName), "エディタ");
  EXPECT_EQ(clipboard.reads, 0);

  // Cancel ends quietly, with btnStart enabled.
  chosenFile.clear();
  startEnabled.clear();
  EXPECT_EQ(Acquire("ファイル", "エディタ"), AcquireResult::Cancelled);
  EXPECT_EQ(startEnabled, std::vector<bool>{true});
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(dialogs, 2);
}

TEST_F(AcquireTest, MissingAndEmptyFilesAreReported) {
  struct Case {
    const char* name;
    bool create;
    const char* message;
  };
  const Case cases[] = {{"missing.txt", false, kNoFile}, {"empty.txt", true, kEmptyFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.shown.clear();
    startEnabled.clear();
    if (c.create) std::ofstream(dir / c.name).close();
    chosenFile = (dir / c.name).string();
    EXPECT_EQ(Acquire("ファイル", "クリップボード"), AcquireResult::Failed);
    ASSERT_EQ(sink.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);
    EXPECT_EQ(startEnabled, std::vector<bool>{true});
  }
}

TEST(ClipboardTextToDocument, EveryLineBreakBecomesCrLfAndTheTextStaysAsWritten) {
  struct Case {
    const char* utf8;
    const char* document;
  };
  const Case cases[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {"a\n\r\nb\r\r\n", "a\r\n\r\nb\r\n\r\n"},
      {"全角　スペース", "全角　スペース"},
      // The forms code page 932 folds together stay apart.
      {"東京〜大阪−京都\n東京～大阪－京都", "東京〜大阪−京都\r\n東京～大阪－京都"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ClipboardTextToDocument(c.utf8), c.document);
  }
}

}  // namespace
}  // namespace kivra::testing
