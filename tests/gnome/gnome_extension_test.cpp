// Kivra's GNOME Shell extension inside a real headless GNOME Shell, against
// real mousepad windows, asked through its D-Bus interface with gdbus (not
// through Kivra's driver): the window list with titles, classes and
// processes, activation, the active window, the band above the others, and
// nothing answered for a window that does not exist.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/gnome_session.h"
#include "tests/support/x11_session.h"

namespace kivra {
namespace {

using gnomesession::CallExtension;
using gnomesession::GnomeSession;
using kivra::testing::WaitUntil;

const std::vector<std::string> kTools = {"gnome-shell", "gdbus", "gsettings", "dbus-daemon",
                                         "mousepad", "ibus-daemon"};

GnomeSession* session = nullptr;
std::string skipReason, setupError;
pid_t pidA = 0, pidB = 0;

struct Window {
  uint64_t id = 0;
  std::string title, wmClass, appId;
  uint32_t pid = 0, stacking = 0;
  bool focused = false, minimized = false;
};

// gdbus prints a(tsssuubb) as [(uint64 5, 'title', 'class', 'app', uint32 7,
// uint32 0, true, false), (6, …), …] (the types on the first item only);
// the titles here hold no quote.
std::vector<Window> ListWindows() {
  const std::string out = CallExtension(*session, "ListWindows");
  static const std::regex item(
      R"re(\((?:uint64 )?(\d+), '([^']*)', '([^']*)', '([^']*)', (?:uint32 )?(\d+), (?:uint32 )?(\d+), (true|false), (true|false)\))re");
  std::vector<Window> windows;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    windows.push_back({std::stoull(m[1]), m[2], m[3], m[4], static_cast<uint32_t>(std::stoul(m[5])),
                       static_cast<uint32_t>(std::stoul(m[6])), m[7] == "true", m[8] == "true"});
  }
  return windows;
}

std::string Title(const std::string& name) { return "~/docs/" + name + " - Mousepad"; }

Window Titled(const std::string& title) {
  for (const Window& w : ListWindows())
    if (w.title == title) return w;
  return {};
}

uint64_t Active() {
  const std::string out = CallExtension(*session, "ActiveWindow");  // "(uint64 5,)"
  std::smatch m;
  return std::regex_search(out, m, std::regex(R"(uint64 (\d+))")) ? std::stoull(m[1]) : 0;
}

std::string Activate(uint64_t id) { return CallExtension(*session, "Activate", {std::to_string(id)}); }

uint64_t TopWindow() {
  for (const Window& w : ListWindows())
    if (w.stacking == 0) return w.id;
  return 0;
}

class GnomeExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (gnomesession::GnomeRequired()) FAIL() << "required here: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
  }
};

TEST_F(GnomeExtensionTest, ListsEachWindowWithTitleClassAppAndProcess) {
  const Window a = Titled(Title("notes-a.txt"));
  const Window b = Titled(Title("notes-b.txt"));
  ASSERT_NE(a.id, 0u) << CallExtension(*session, "ListWindows");
  ASSERT_NE(b.id, 0u);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.pid, static_cast<uint32_t>(pidA));
  EXPECT_EQ(b.pid, static_cast<uint32_t>(pidB));
  EXPECT_EQ(a.appId, "org.xfce.mousepad");
  EXPECT_EQ(a.wmClass, "mousepad");
  EXPECT_FALSE(a.minimized);
  // Positions in the stacking order, each once, from the top.
  std::vector<uint32_t> positions;
  for (const Window& w : ListWindows()) positions.push_back(w.stacking);
  for (uint32_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], i);
}

TEST_F(GnomeExtensionTest, ActivationMovesTheFocusAndRaisesTheWindow) {
  int step = 0;
  for (const char* name : {"notes-a.txt", "notes-b.txt", "notes-a.txt"}) {
    SCOPED_TRACE(++step);
    const Window w = Titled(Title(name));
    ASSERT_NE(w.id, 0u) << name;
    EXPECT_EQ(Activate(w.id), "(true,)");
    EXPECT_TRUE(WaitUntil([&] { return Active() == w.id; }, 5000)) << name;
    EXPECT_TRUE(Titled(Title(name)).focused)
        << name << " " << Active() << " " << CallExtension(*session, "ListWindows");
    EXPECT_EQ(TopWindow(), w.id);
  }
}

TEST_F(GnomeExtensionTest, AWindowKeptAboveStaysOnTopOfTheActiveOne) {
  const Window a = Titled(Title("notes-a.txt"));
  const Window b = Titled(Title("notes-b.txt"));
  ASSERT_EQ(CallExtension(*session, "SetAbove", {std::to_string(a.id), "true"}), "(true,)");
  ASSERT_EQ(Activate(b.id), "(true,)");
  EXPECT_TRUE(WaitUntil([&] { return Active() == b.id; }, 5000));
  EXPECT_EQ(TopWindow(), a.id) << "the window kept above is still on top";

  ASSERT_EQ(CallExtension(*session, "SetAbove", {std::to_string(a.id), "false"}), "(true,)");
  ASSERT_EQ(Activate(a.id), "(true,)");
  ASSERT_EQ(Activate(b.id), "(true,)");
  EXPECT_TRUE(WaitUntil([&] { return TopWindow() == b.id; }, 5000)) << "let go of the band";
}

TEST_F(GnomeExtensionTest, AnUnknownWindowIsRefused) {
  const uint64_t before = Active();
  EXPECT_EQ(Activate(987654321), "(false,)");
  EXPECT_EQ(CallExtension(*session, "SetAbove", {"987654321", "true"}), "(false,)");
  EXPECT_EQ(Active(), before);
}

// The trap the driver's pacing is for: the shell started IBus, as on a
// user's desktop.
TEST_F(GnomeExtensionTest, TheShellRunsIBus) {
  EXPECT_TRUE(WaitUntil([] { return session->IBusRunning(); }, 30000));
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = GnomeSession::MissingTools(kTools);
  std::unique_ptr<GnomeSession> owned;
  if (skipReason.empty()) {
    owned = std::make_unique<GnomeSession>();
    session = owned.get();
    gnomesession::Options options;
    options.extensionDir = KIVRA_GNOME_EXTENSION_BUILD;
    if (!session->Start(options)) setupError = "GNOME session: " + session->Error();
  }
  if (skipReason.empty() && setupError.empty()) {
    const std::string dir = session->Home() + "/docs";
    session->MakeUserFolder(dir);
    session->WriteUserFile(dir + "/notes-a.txt", "a\n");
    session->WriteUserFile(dir + "/notes-b.txt", "b\n");
    std::system(session->InSession(
                    "gsettings set org.xfce.mousepad.preferences.file session-restore never")
                    .c_str());
    // A process per window: mousepad would open the second file as a tab.
    pidA = session->Launch({"mousepad", "--disable-server", dir + "/notes-a.txt"});
    if (!WaitUntil([] { return Titled(Title("notes-a.txt")).id != 0; }, 60000))
      setupError = "mousepad did not show notes-a.txt";
    pidB = session->Launch({"mousepad", "--disable-server", dir + "/notes-b.txt"});
    if (!WaitUntil([] { return Titled(Title("notes-b.txt")).id != 0; }, 60000))
      setupError = "mousepad did not show notes-b.txt; windows: " +
                   CallExtension(*session, "ListWindows");
    // Measured on headless GNOME Shell 43: the first activation after the
    // windows opened may leave the focus with the newest window. The tests
    // start from a session in use, where each window has had the focus.
    else if (!WaitUntil([] {
               for (const char* name : {"notes-a.txt", "notes-b.txt"}) {
                 const uint64_t id = Titled(Title(name)).id;
                 Activate(id);
                 if (!WaitUntil([&] { return Active() == id; }, 3000)) return false;
               }
               return true;
             }, 30000))
      setupError = "the windows never took the focus";
  }
  if (!skipReason.empty()) return gnomesession::NoGnomeSession(skipReason);
  return RUN_ALL_TESTS();
}
