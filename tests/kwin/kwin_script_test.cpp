// Kivra's KWin script in a real headless KWin, against real KWrite windows:
// what it lists, activating, the active window after another hand moved the
// focus, keeping a window above, coming back after KWin dropped it, and
// being gone from KWin once Kivra lets go of it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "platform/kwin/kwin_script.h"
#include "tests/support/kwin_session.h"
#include "tests/support/x11_session.h"

namespace kivra::kwin {
namespace {

using kwinsession::KWinSession;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"kwin_wayland", "dbus-daemon", "gdbus", "kwrite"};

KWinSession* session = nullptr;
std::string skipReason, setupError, docs;
pid_t writerA = 0, writerB = 0;

void Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

using kivra::testing::Shell;

std::string ShellPumping(const std::string& command) {
  auto result = std::async(std::launch::async, [command] { return Shell(command); });
  while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) Pump();
  return result.get();
}

// What KWin's own scripting interface says, asked by another client.
std::string Scripting(const std::string& method, const std::string& arg) {
  return Shell(session->InSession("gdbus call --session --dest org.kde.KWin --object-path "
                                  "/Scripting --method org.kde.kwin.Scripting." + method + " " + arg));
}

const KWinWindow* ByCaption(const WindowReport& report, const std::string& caption) {
  for (const KWinWindow& w : report.windows)
    if (w.caption == caption) return &w;
  return nullptr;
}

std::string Caption(const std::string& name) { return name + " — KWrite"; }

class KWinScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (kwinsession::KWinRequired()) FAIL() << "compositor suites required: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
    std::string error;
    script_ = KWinScript::Load(Pump, &error);
    ASSERT_NE(script_, nullptr) << error;
  }
  std::unique_ptr<KWinScript> script_;
};

TEST_F(KWinScriptTest, ListsNormalWindowsWithTheirFacts) {
  const auto report = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->ok);
  ASSERT_EQ(report->windows.size(), 2u);
  const KWinWindow* a = ByCaption(*report, Caption("a.txt"));
  const KWinWindow* b = ByCaption(*report, Caption("b.txt"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->id, b->id);
  for (const KWinWindow* w : {a, b}) {
    EXPECT_EQ(w->resourceClass, "org.kde.kwrite");
    EXPECT_EQ(w->desktopFile, "org.kde.kwrite");
    EXPECT_FALSE(w->minimized);
  }
  EXPECT_EQ(a->pid, static_cast<uint32_t>(writerA));
  EXPECT_EQ(b->pid, static_cast<uint32_t>(writerB));
  // Exactly one is active, and the report names it.
  EXPECT_NE(a->active, b->active);
  EXPECT_EQ(report->active, a->active ? a->id : b->id);
}

TEST_F(KWinScriptTest, ActivatesTheWindowAsked) {
  const auto first = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(first.has_value());
  for (const char* name : {"a.txt", "b.txt", "a.txt"}) {
    const KWinWindow* w = ByCaption(*first, Caption(name));
    ASSERT_NE(w, nullptr);
    const auto after = script_->Run(ScriptCommand::Activate(w->id));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->ok);
    EXPECT_EQ(after->active, w->id) << name;
    // The newest-activated window leads a list without stacking order.
    EXPECT_EQ(after->windows.front().id, after->active) << name;
  }
}

TEST_F(KWinScriptTest, AnUnknownWindowIsNotDoneAndChangesNothing) {
  const auto before = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(before.has_value());
  const auto after = script_->Run(ScriptCommand::Activate("{00000000-0000-0000-0000-000000000000}"));
  ASSERT_TRUE(after.has_value());
  EXPECT_FALSE(after->ok);
  EXPECT_EQ(after->active, before->active);
}

// Another hand (a second script of its own) moves the focus: the next
// report says where it is now.
TEST_F(KWinScriptTest, TheActiveWindowIsKWinsAnswerNotTheLastRequest) {
  const auto first = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(script_->Run(ScriptCommand::Activate(ByCaption(*first, Caption("a.txt"))->id)).has_value());
  const std::string other = session->Home() + "/other.js";
  kivra::testing::WriteFile(other,
                      "var l = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                      "for (var i = 0; i < l.length; ++i) if (String(l[i].caption).indexOf('b.txt') == 0)\n"
                      "  { if (workspace.windowList) workspace.activeWindow = l[i]; else workspace.activeClient = l[i]; }\n");
  Scripting("unloadScript", "other");
  ASSERT_NE(Scripting("loadScript", other + " other"), "");
  Scripting("start", "");
  const std::string b = ByCaption(*first, Caption("b.txt"))->id;
  EXPECT_TRUE(WaitUntil([&] {
    const auto now = script_->Run(ScriptCommand::List());
    return now && now->active == b;
  }, 5000));
  Scripting("unloadScript", "other");
}

// Any program on the session bus can call Kivra's service; a report that
// does not come from KWin must not change what Kivra believes is active.
TEST_F(KWinScriptTest, ReportsFromAnotherProgramAreRefused) {
  const auto before = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(before.has_value());
  const std::string forged =
      R"('{"seq":99,"ok":true,"active":"{forged}","windows":[{"id":"{forged}","caption":"x"}]}')";
  // Run beside our events: the call is answered by this process.
  const std::string answer = ShellPumping(session->InSession(
      "gdbus call --session --dest org.kivra.Kivra.KWinWindows.p" + std::to_string(getpid()) +
      " --object-path /KWinWindows --method org.kivra.KWinWindows.Next " + forged + " 2>&1"));
  EXPECT_NE(answer.find("AccessDenied"), std::string::npos) << answer;
  const auto after = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->active, before->active);
  EXPECT_EQ(after->windows.size(), 2u);
}

TEST_F(KWinScriptTest, KeepsTheProcessWindowsAboveAndLetsGo) {
  for (const bool on : {true, false}) {
    const auto report = script_->Run(ScriptCommand::Above(static_cast<uint32_t>(writerB), on));
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->ok);
    EXPECT_EQ(ByCaption(*report, Caption("b.txt"))->keepAbove, on);
    EXPECT_FALSE(ByCaption(*report, Caption("a.txt"))->keepAbove) << "another process's window";
  }
  // A process without windows: nothing to do.
  const auto none = script_->Run(ScriptCommand::Above(1, true));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->ok);
}

// KWin dropped the script (a restart of KWin's scripting, or a user's
// unload): the next command loads it again.
TEST_F(KWinScriptTest, ComesBackAfterKWinDroppedIt) {
  ASSERT_TRUE(script_->Run(ScriptCommand::List()).has_value());
  EXPECT_EQ(Scripting("unloadScript", script_->PluginName()), "(true,)");
  const auto report = script_->Run(ScriptCommand::List());
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->windows.size(), 2u);
  EXPECT_EQ(Scripting("isScriptLoaded", script_->PluginName()), "(true,)");
}

TEST_F(KWinScriptTest, IsUnloadedWhenKivraLetsGo) {
  const std::string name = script_->PluginName();
  EXPECT_EQ(Scripting("isScriptLoaded", name), "(true,)");
  script_.reset();
  EXPECT_EQ(Scripting("isScriptLoaded", name), "(false,)");
}

}  // namespace
}  // namespace kivra::kwin

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  using namespace kivra::kwin;
  skipReason = KWinSession::MissingTools(kTools);
  std::unique_ptr<KWinSession> owned;
  if (skipReason.empty()) {
    owned = std::make_unique<KWinSession>();
    session = owned.get();
    if (!session->Start()) setupError = "KWin session: " + session->Error();
  }
  if (!skipReason.empty()) return kwinsession::NoKWinSession(skipReason);
  session->ExportToThisProcess();
  QCoreApplication app(argc, argv);
  if (setupError.empty()) {
    docs = session->Home();
    kivra::testing::WriteFile(docs + "/a.txt", "a\n");
    kivra::testing::WriteFile(docs + "/b.txt", "b\n");
    writerA = session->Launch({"kwrite", docs + "/a.txt"});
    writerB = session->Launch({"kwrite", docs + "/b.txt"});
    std::string error;
    auto probe = KWinScript::Load(Pump, &error);
    if (probe == nullptr) {
      setupError = "the script did not load: " + error;
    } else if (!kivra::testing::WaitUntil([&] {
                 const auto r = probe->Run(ScriptCommand::List());
                 return r && ByCaption(*r, Caption("a.txt")) && ByCaption(*r, Caption("b.txt"));
               }, 60000)) {
      setupError = "KWrite did not show a.txt and b.txt";
    }
  }  // the probe's script is unloaded: each test loads its own
  const int result = RUN_ALL_TESTS();
  owned.reset();
  return result;
}
