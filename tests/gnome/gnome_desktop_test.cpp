// The GNOME desktop against real mousepad windows on a private headless
// GNOME Shell with Kivra's extension and IBus running: the window list,
// activation, the foreground as the shell tells it, and keys through
// Mutter's RemoteDesktop paced for IBus. What happened is read back by
// independent routes: gdbus asking the extension for the active window, the
// saved file for typed text. Run with --without-extension, the shell has no
// extension and the driver must say so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "jString/codec.h"
#include "platform/gnome/gnome_desktop.h"
#include "tests/support/gnome_session.h"
#include "tests/support/x11_session.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

using gnomesession::CallExtension;
using gnomesession::GnomeSession;
using kivra::testing::ReadFile;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"gnome-shell", "gdbus", "gsettings", "dbus-daemon",
                                         "mousepad", "ibus-daemon"};

GnomeSession* session = nullptr;
IDesktop* desktop = nullptr;
bool withoutExtension = false;
GnomeDesktopProblem problem = GnomeDesktopProblem::kNone;
std::string skipReason, setupError, dir;

std::string Title(const std::string& name) { return "~/docs/" + name + " - Mousepad"; }

WindowId FindTitled(const std::string& title) {
  for (WindowId w : desktop->WindowsTopDown())
    if (Cp932ToUtf8(desktop->WindowTitle(w)) == title) return w;
  return 0;
}

// The active window as the extension tells gdbus, not through the driver.
WindowId ActiveByGdbus() {
  const std::string out = CallExtension(*session, "ActiveWindow");
  std::smatch m;
  return std::regex_search(out, m, std::regex(R"(uint64 (\d+))")) ? std::stoull(m[1]) : 0;
}

class GnomeDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (gnomesession::GnomeRequired()) FAIL() << "required here: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
    if (withoutExtension) GTEST_SKIP() << "run without the extension";
  }
};

class GnomeWithoutExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (gnomesession::GnomeRequired()) FAIL() << "required here: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    if (!withoutExtension) GTEST_SKIP() << "run with --without-extension";
  }
};

TEST_F(GnomeDesktopTest, ListsEveryWindowWithTitleClassAndProcess) {
  const WindowId a = FindTitled(Title("notes-a.txt"));
  const WindowId b = FindTitled(Title("notes-b.txt"));
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  const WindowId byClass = FindWindowByNamedClass(*desktop, "- Mousepad");
  EXPECT_TRUE(byClass == a || byClass == b);
  EXPECT_NE(desktop->WindowProcessId(a), 0u);
  EXPECT_NE(desktop->WindowProcessId(a), desktop->WindowProcessId(b));
  EXPECT_FALSE(desktop->IsMinimized(a));
}

TEST_F(GnomeDesktopTest, ActivationMovesTheFocusAsTheShellSeesIt) {
  for (const char* name : {"notes-a.txt", "notes-b.txt", "notes-a.txt"}) {
    const std::string title = Title(name);
    ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(title), "", 0)) << title;
    EXPECT_EQ(desktop->ForegroundWindow(), FindTitled(title));
    EXPECT_EQ(ActiveByGdbus(), FindTitled(title));
    EXPECT_EQ(desktop->WindowsTopDown().front(), FindTitled(title)) << "raised to the top";
  }
}

// Another hand moves the focus: the next question gets the shell's answer.
// Asked again later (the clipboard asks whether Kivra is in front), the
// driver leaves the focus where the user put it: a window it activated is
// asked for a second time only while that activation is unanswered.
TEST_F(GnomeDesktopTest, TheForegroundIsAskedOfTheShell) {
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-a.txt")), "", 0));
  const WindowId b = FindTitled(Title("notes-b.txt"));
  ASSERT_EQ(CallExtension(*session, "Activate", {std::to_string(b)}), "(true,)");
  EXPECT_TRUE(WaitUntil([&] { return desktop->ForegroundWindow() == b; }, 3000));
  // Longer than the driver waits before it asks a second time.
  WindowId front = b;
  EXPECT_FALSE(WaitUntil([&] { return (front = desktop->ForegroundWindow()) != b; }, 1000))
      << "the focus went to " << front;
  EXPECT_EQ(ActiveByGdbus(), b);
}

// Letters, shifted symbols, Enter and Ctrl chords (go to the end, save) with
// IBus in the shell: every one arrives, Shift and Ctrl held across the keys
// they modify. Prints the time per key event.
TEST_F(GnomeDesktopTest, TypesTextShiftedSymbolsAndChordsThroughIBus) {
  ASSERT_TRUE(session->IBusRunning());
  ASSERT_TRUE(ActivateAppWindow(*desktop, Utf8ToCp932(Title("notes-b.txt")), "", 0));
  const std::string text = "Hello, World! ~^%+(){}[]<>@#$&*_|\"':;?/=\\`";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendKeyScript(*desktop, "^{END}" + QuoteForScript(text) + "~" +
                                        QuoteForScript("# Second") + "^s"),
            ScriptStatus::kDone);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start).count();
  std::printf("typed %zu characters and 3 chords in %lld ms\n", text.size() + 9,
              static_cast<long long>(ms));
  const std::string path = dir + "/notes-b.txt";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path).find("Second") != std::string::npos; }, 5000));
  EXPECT_EQ(ReadFile(path), "b\n" + text + "\n# Second");
}

TEST_F(GnomeWithoutExtensionTest, TheMissingExtensionIsNamed) {
  EXPECT_EQ(desktop, nullptr);
  EXPECT_EQ(problem, GnomeDesktopProblem::kNoExtension);
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--without-extension") == 0) withoutExtension = true;
  skipReason = GnomeSession::MissingTools(kTools);
  std::unique_ptr<GnomeSession> owned;
  std::unique_ptr<IDesktop> gnome;
  if (skipReason.empty()) {
    owned = std::make_unique<GnomeSession>();
    session = owned.get();
    gnomesession::Options options;
    if (!withoutExtension) options.extensionDir = KIVRA_GNOME_EXTENSION_BUILD;
    if (!session->Start(options)) setupError = "GNOME session: " + session->Error();
  }
  // QtDBus finds the session bus from the environment, set before the
  // application object exists.
  if (skipReason.empty() && setupError.empty()) session->ExportToThisProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QCoreApplication app(argc, argv);
  if (skipReason.empty() && setupError.empty()) {
    gnome = CreateGnomeDesktop([] { QCoreApplication::processEvents(); }, &problem);
    desktop = gnome.get();
    if (desktop == nullptr && !withoutExtension) setupError = "the GNOME desktop did not start";
  }
  if (skipReason.empty() && setupError.empty() && !withoutExtension) {
    dir = session->Home() + "/docs";
    session->MakeUserFolder(dir);
    session->WriteUserFile(dir + "/notes-a.txt", "a\n");
    session->WriteUserFile(dir + "/notes-b.txt", "b\n");
    std::system(session->InSession(
                    "gsettings set org.xfce.mousepad.preferences.file session-restore never")
                    .c_str());
    session->Launch({"mousepad", "--disable-server", dir + "/notes-a.txt"});
    if (!WaitUntil([] { return FindTitled(Title("notes-a.txt")) != 0; }, 60000))
      setupError = "mousepad did not show notes-a.txt";
    session->Launch({"mousepad", "--disable-server", dir + "/notes-b.txt"});
    if (!WaitUntil([] { return FindTitled(Title("notes-b.txt")) != 0; }, 60000))
      setupError = "mousepad did not show notes-b.txt";
    // Measured on headless GNOME Shell 43: a window that just opened may
    // take the focus back once after another was activated. The tests start
    // from a session in use, where each window has had the focus.
    else if (!WaitUntil([] {
               for (const char* name : {"notes-a.txt", "notes-b.txt"}) {
                 const WindowId id = FindTitled(Title(name));
                 CallExtension(*session, "Activate", {std::to_string(id)});
                 if (!WaitUntil([&] { return ActiveByGdbus() == id; }, 3000)) return false;
               }
               return true;
             }, 30000))
      setupError = "the windows never took the focus";
  }
  if (!skipReason.empty()) return gnomesession::NoGnomeSession(skipReason);
  const int result = RUN_ALL_TESTS();
  gnome.reset();
  owned.reset();
  return result;
}
