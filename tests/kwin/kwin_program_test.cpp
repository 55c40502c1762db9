// The program itself on a private headless KWin, granted KWin's fake input
// by a desktop entry naming it as the installed entry does: its script is
// loaded while it runs, under its process id, its window is listed with
// that process, and a termination signal ends it with the script unloaded
// and its private copy gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kwin/kwin_script.h"
#include "tests/support/kwin_session.h"
#include "tests/support/x11_session.h"

namespace kivra::kwin {
namespace {

using kwinsession::KWinSession;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"kwin_wayland", "dbus-daemon", "gdbus"};

KWinSession* session = nullptr;
std::string skipReason, setupError;

void Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::string Scripting(const std::string& method, const std::string& arg) {
  std::string out;
  const std::string command =
      session->InSession("gdbus call --session --dest org.kde.KWin --object-path /Scripting "
                         "--method org.kde.kwin.Scripting." + method + " " + arg);
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The folders Kivra's script copies live in.
size_t ScriptCopies() {
  size_t n = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(getenv("XDG_RUNTIME_DIR"), error))
    if (entry.path().filename().string().rfind("kivra-kwin-", 0) == 0) ++n;
  return n;
}

TEST(KWinProgramTest, LoadsItsScriptWhileRunningAndUnloadsItOnATerminationSignal) {
  if (!skipReason.empty()) {
    if (kwinsession::KWinRequired()) FAIL() << "compositor suites required: " << skipReason;
    GTEST_SKIP() << skipReason;
  }
  ASSERT_EQ(setupError, "");
  const size_t copiesBefore = ScriptCopies();
  const pid_t kivra = session->Launch({KIVRA_PROGRAM});
  ASSERT_GT(kivra, 0);
  const std::string plugin = "kivra-" + std::to_string(kivra);
  EXPECT_TRUE(WaitUntil([&] { return Scripting("isScriptLoaded", plugin) == "(true,)"; }, 30000));

  // Its window as KWin lists it, through a script of the test's own.
  std::string error;
  auto probe = KWinScript::Load(Pump, &error);
  ASSERT_NE(probe, nullptr) << error;
  EXPECT_TRUE(WaitUntil([&] {
    const auto report = probe->Run(ScriptCommand::List());
    if (!report) return false;
    for (const KWinWindow& w : report->windows)
      if (w.pid == static_cast<uint32_t>(kivra) && w.caption.rfind("Kivra", 0) == 0) return true;
    return false;
  }, 30000));
  probe.reset();
  EXPECT_EQ(ScriptCopies(), copiesBefore + 1);

  ASSERT_EQ(kill(kivra, SIGTERM), 0);
  int status = 0;
  EXPECT_TRUE(WaitUntil([&] { return waitpid(kivra, &status, WNOHANG) == kivra; }, 10000));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal instead of its event loop";
  EXPECT_EQ(Scripting("isScriptLoaded", plugin), "(false,)");
  EXPECT_EQ(ScriptCopies(), copiesBefore);
}

}  // namespace
}  // namespace kivra::kwin

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra::kwin;
  skipReason = KWinSession::MissingTools(kTools);
  if (!skipReason.empty()) return kivra::kwinsession::NoKWinSession(skipReason);
  auto owned = std::make_unique<KWinSession>();
  session = owned.get();
  if (!session->Start()) setupError = "KWin session: " + session->Error();
  session->ExportToThisProcess();
  session->GrantInterfaces("kivra-program-test", std::filesystem::canonical(KIVRA_PROGRAM),
                           "org_kde_kwin_fake_input");
  QCoreApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  owned.reset();
  return result;
}
