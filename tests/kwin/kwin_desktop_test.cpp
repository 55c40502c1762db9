// The KWin desktop on a private headless KWin, against real editors (KWrite
// and mousepad, both native Wayland): the window list with titles, classes
// and processes, activation by the target rules, the foreground as KWin
// tells it, keys through KWin's fake input (granted, as to the installed
// program, by a desktop entry naming this test's executable). What was typed
// is read back from the saved file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "jString/codec.h"
#include "platform/kwin/kwin_desktop.h"
#include "tests/support/kwin_session.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

using kwinsession::KWinSession;
using kivra::testing::ReadFile;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"kwin_wayland", "dbus-daemon", "gdbus", "kwrite",
                                         "mousepad", "gsettings"};

KWinSession* session = nullptr;
IDesktop* desktop = nullptr;
std::string skipReason, setupError, docs;
pid_t writer = 0;

void Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
  }
  return out;
}

// mousepad shows the path (as root it does not shorten HOME); KWrite the name.
std::string MousepadTitle(const std::string& name) { return docs + "/" + name + " - Mousepad"; }
std::string KWriteTitle(const std::string& name) { return name + " — KWrite"; }

// Titles are compared as Kivra holds them, in code page 932 (KWrite's em
// dash becomes CP932's horizontal bar).
WindowId FindTitled(const std::string& title) {
  for (WindowId w : desktop->WindowsTopDown())
    if (desktop->WindowTitle(w) == Utf8ToCp932(title)) return w;
  return 0;
}

class KWinDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (kwinsession::KWinRequired()) FAIL() << "compositor suites required: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
  }
};

TEST_F(KWinDesktopTest, ListsWindowsWithTitleClassAndProcess) {
  const WindowId k = FindTitled(KWriteTitle("k.txt"));
  const WindowId m = FindTitled(MousepadTitle("m.txt"));
  ASSERT_NE(k, 0u);
  ASSERT_NE(m, 0u);
  EXPECT_NE(k, m);
  EXPECT_EQ(desktop->WindowClass(k), "kwrite");  // app id org.kde.kwrite
  EXPECT_EQ(desktop->WindowClass(m), "mousepad");
  EXPECT_EQ(desktop->WindowProcessId(k), static_cast<uint32_t>(writer));
  EXPECT_FALSE(desktop->IsMinimized(k));
  // The class rule: KWrite's title has no "- KWrite" suffix.
  EXPECT_EQ(FindWindowByNamedClass(*desktop, "- KWrite"), k);
  EXPECT_EQ(FindWindowByNamedClass(*desktop, "- Mousepad"), m);
  // Ids stay with their windows from one listing to the next.
  EXPECT_EQ(FindTitled(KWriteTitle("k.txt")), k);
}

TEST_F(KWinDesktopTest, ActivationMovesTheForegroundAndItsListPlace) {
  for (const std::string& title :
       {KWriteTitle("k.txt"), MousepadTitle("m.txt"), KWriteTitle("k.txt")}) {
    const ActivatedWindow activated = ActivateAppWindow(*desktop, Utf8ToCp932(title), "", 0);
    ASSERT_TRUE(activated) << title;
    EXPECT_EQ(desktop->WindowTitle(desktop->ForegroundWindow()), Utf8ToCp932(title));
    EXPECT_EQ(desktop->WindowsTopDown().front(), FindTitled(title));
  }
}

// Letters, shifted symbols, Enter and a Ctrl chord (save): every one
// arrives in both toolkits, with Shift and Ctrl held across their keys.
TEST_F(KWinDesktopTest, TypesTextShiftedSymbolsAndChordsIntoBothEditors) {
  const std::string text = "Hello, World! ~^%+(){}[]<>@#$&*_|\"':;?/=\\`";
  struct Case {
    std::string title, file, before;
  };
  for (const Case& c : {Case{MousepadTitle("m.txt"), "m.txt", "m\n"},
                        Case{KWriteTitle("k.txt"), "k.txt", "k\n"}}) {
    const ActivatedWindow activated = ActivateAppWindow(*desktop, Utf8ToCp932(c.title), "", 0);
    ASSERT_TRUE(activated) << c.title;
    const int64_t start = desktop->NowMs();
    EXPECT_EQ(SendKeyScript(*desktop, "^{END}" + QuoteForScript(text) + "~" +
                                          QuoteForScript("second line") + "^s",
                            activated.target),
              ScriptStatus::kDone)
        << c.title;
    std::printf("%s: %zu keys typed in %lld ms\n", c.file.c_str(), text.size() + 14,
                static_cast<long long>(desktop->NowMs() - start));
    const std::string path = docs + "/" + c.file;
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path).find("second line") != std::string::npos; }, 5000))
        << c.title;
    // KWrite ends a saved file with a line end of its own.
    std::string saved = ReadFile(path);
    if (!saved.empty() && saved.back() == '\n' && c.file == "k.txt") saved.pop_back();
    EXPECT_EQ(saved, c.before + text + "\nsecond line") << c.title;
  }
}

// Another hand moves the focus in the middle of a script: the gate asks
// KWin before each key and stops.
TEST_F(KWinDesktopTest, AScriptStopsWhenAnotherWindowTakesTheFocus) {
  const ActivatedWindow activated =
      ActivateAppWindow(*desktop, Utf8ToCp932(MousepadTitle("m.txt")), "", 0);
  ASSERT_TRUE(activated);
  ASSERT_TRUE(desktop->BringToFront(FindTitled(KWriteTitle("k.txt"))));
  EXPECT_EQ(SendKeyScript(*desktop, "xyz", activated.target), ScriptStatus::kFocusLeft);
}

TEST_F(KWinDesktopTest, KeepsItsOwnWindowAboveOnlyWhenItHasOne) {
  // This test process shows no window: there is nothing to keep above.
  EXPECT_FALSE(desktop->SetAlwaysOnTop(0, true));
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = KWinSession::MissingTools(kTools);
  if (!skipReason.empty()) return kwinsession::NoKWinSession(skipReason);
  auto owned = std::make_unique<KWinSession>();
  session = owned.get();
  std::unique_ptr<IDesktop> kwin;
  if (!session->Start()) setupError = "KWin session: " + session->Error();
  session->ExportToThisProcess();
  QCoreApplication app(argc, argv);
  if (setupError.empty()) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    session->GrantInterfaces("kivra-kwin-test", self, "org_kde_kwin_fake_input");
    // KWin reads installed entries through its cache, rebuilt when the
    // folder changes.
    WaitUntil([&] {
      kwin = CreateKWinDesktop(Pump);
      return kwin != nullptr;
    }, 20000);
    desktop = kwin.get();
    if (desktop == nullptr) setupError = "the KWin desktop did not start with the desktop entry";
  }
  if (setupError.empty()) {
    docs = session->Home();
    kivra::testing::WriteFile(docs + "/k.txt", "k\n");
    kivra::testing::WriteFile(docs + "/m.txt", "m\n");
    Shell(session->InSession("gsettings set org.xfce.mousepad.preferences.file session-restore never"));
    // KWrite closes a typed quote by itself unless told not to.
    std::filesystem::create_directories(docs + "/.config");
    kivra::testing::WriteFile(docs + "/.config/kwriterc", "[KTextEditor View]\nAuto Brackets=false\n");
    writer = session->Launch({"kwrite", docs + "/k.txt"});
    session->Launch({"mousepad", "--disable-server", docs + "/m.txt"});
    if (!WaitUntil([] {
          return FindTitled(KWriteTitle("k.txt")) != 0 && FindTitled(MousepadTitle("m.txt")) != 0;
        }, 60000)) {
      setupError = "the editors did not show their files; titles seen:";
      for (WindowId w : desktop->WindowsTopDown())
        setupError += " [" + Cp932ToUtf8(desktop->WindowTitle(w)) + "]";
    }
  }
  const int result = RUN_ALL_TESTS();
  kwin.reset();
  owned.reset();
  return result;
}
