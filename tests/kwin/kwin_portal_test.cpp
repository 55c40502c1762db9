// The KWin desktop of a program KWin does not offer its fake input (no
// installed entry names this test's executable): keys go through the
// RemoteDesktop portal (xdg-desktop-portal with KDE's backend, started by
// the session bus), and arrive in a real mousepad as typed, read back from
// the saved file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "jString/codec.h"
#include "platform/kwin/kwin_desktop.h"
#include "tests/support/kwin_session.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

using kwinsession::KWinSession;
using kivra::testing::ReadFile;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"kwin_wayland", "dbus-daemon", "gdbus", "mousepad",
                                         "gsettings"};
// The portal and KDE's backend, started by the bus from their service files.
const std::vector<std::string> kPortalServices = {
    "/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service",
    "/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.kde.service"};

KWinSession* session = nullptr;
std::string skipReason, setupError;

void Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

TEST(KWinPortalTest, KeysGoThroughThePortalWithoutTheDesktopEntry) {
  if (!skipReason.empty()) {
    if (kwinsession::KWinRequired()) FAIL() << "compositor suites required: " << skipReason;
    GTEST_SKIP() << skipReason;
  }
  ASSERT_EQ(setupError, "");
  const std::string path = session->Home() + "/p.txt";
  kivra::testing::WriteFile(path, "p\n");
  FILE* gs = popen(session->InSession("gsettings set org.xfce.mousepad.preferences.file "
                                      "session-restore never").c_str(), "r");
  if (gs != nullptr) pclose(gs);
  session->Launch({"mousepad", "--disable-server", path});

  KWinDesktopProblem problem = KWinDesktopProblem::kNone;
  auto desktop = CreateKWinDesktop(Pump, &problem);
  ASSERT_NE(desktop, nullptr) << "problem " << static_cast<int>(problem);
  const std::string title = Utf8ToCp932(path + " - Mousepad");
  ActivatedWindow activated;
  ASSERT_TRUE(WaitUntil([&] {
    activated = ActivateAppWindow(*desktop, title, "", 0);
    return static_cast<bool>(activated);
  }, 60000));
  const std::string text = "Portal, typed: ~^%+(){}[]<>@#$&*_|\"':;?/=\\`";
  const int64_t start = desktop->NowMs();
  EXPECT_EQ(SendKeyScript(*desktop, "^{END}" + QuoteForScript(text) + "^s", activated.target),
            ScriptStatus::kDone);
  std::printf("%zu keys through the portal in %lld ms\n", text.size() + 2,
              static_cast<long long>(desktop->NowMs() - start));
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == "p\n" + text; }, 5000)) << ReadFile(path);
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = KWinSession::MissingTools(kTools);
  for (const std::string& service : kPortalServices)
    if (skipReason.empty() && access(service.c_str(), R_OK) != 0) skipReason = "not installed: " + service;
  if (!skipReason.empty()) return kwinsession::NoKWinSession(skipReason);
  auto owned = std::make_unique<KWinSession>();
  session = owned.get();
  if (!session->Start()) setupError = "KWin session: " + session->Error();
  session->ExportToThisProcess();
  QCoreApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  owned.reset();
  return result;
}
