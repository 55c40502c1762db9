// The Wayland clipboard and the keeper of the user's clipboard on a private
// headless sway: what the user had copied in another program (wl-copy) is
// given back after Kivra emptied the clipboard for an operation that then
// stopped, unless someone else copied meanwhile. What others see is read
// with wl-paste, run as the session's user.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRasterWindow>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "platform/clipboard_keeper.h"
#include "platform/qt/qt_ports.h"
#include "platform/qt/wayland_clipboard.h"
#include "tests/support/sway_session.h"
#include "tests/support/wayland_user_hand.h"
#include "tests/support/x11_session.h"

namespace kivra {
namespace {

using swaysession::SwaySession;
using kivra::testing::WaitUntil;

// The session's one output, as sway_session.cpp sets it.
constexpr int kOutputWidth = 1280, kOutputHeight = 800;

SwaySession* session = nullptr;
QRasterWindow* window = nullptr;
swaysession::UserHand* hand = nullptr;
std::string skipReason, setupError;

void Pump(int ms) {
  QtWaiter waiter;
  waiter.Wait(ms);
}

// A command's output, while this process goes on serving the clipboard it
// may own (wl-paste asks it for the text).
std::string Shell(const std::string& command) {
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
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) Pump(10);
  return result.get();
}

std::string SeenByOthers() {
  return Shell(session->InSession("wl-paste --no-newline 2>/dev/null"));
}

// Another program's copy, as the user makes one there.
void CopiedElsewhere(const std::string& text) {
  session->Launch({"wl-copy", "--foreground", text});
  ASSERT_TRUE(WaitUntil([&] {
    Pump(20);
    return SeenByOthers() == text;
  }, 5000)) << text;
}

// The user's click on Kivra's window (the only one, so all of the output):
// it is in front, and a Wayland client may set the clipboard only with the
// serial of an input event it was given.
void ClickOurWindow() {
  hand->Click(kOutputWidth / 2, kOutputHeight / 2, kOutputWidth, kOutputHeight);
  ASSERT_TRUE(WaitUntil([] {
    Pump(10);
    return window->isActive();
  }, 3000));
}

class WaylandClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (swaysession::WaylandRequired()) FAIL() << "KIVRA_REQUIRE_WAYLAND=1: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
  }
};

// An operation empties the clipboard (and may put its own text there), marks
// it as its own and then ends: the user's text must come back, however late
// the compositor's notices of the emptying arrive; a copy made elsewhere
// meanwhile must be left alone.
TEST_F(WaylandClipboardTest, TheKeeperGivesBackWhatOnlyKivraChanged) {
  struct Case {
    const char* what;
    const char* ownText;          // what Kivra puts on it after emptying (a jump's heading)
    const char* copiedMeanwhile;  // nullptr: nobody else copied
    const char* expected;
  };
  const Case cases[] = {
      {"emptied by Kivra alone", nullptr, nullptr, "the user's own text: 利用者の文"},
      {"another program copied after Kivra", nullptr, "copied meanwhile", "copied meanwhile"},
      {"Kivra's heading alone", "## 見出し", nullptr, "the user's own text: 利用者の文"},
      {"another program copied after Kivra's heading", "## 見出し", "copied meanwhile",
       "copied meanwhile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopiedElsewhere("the user's own text: 利用者の文");
    ClickOurWindow();
    WaylandClipboard clipboard;
    ASSERT_TRUE(WaitUntil([&] {
      Pump(10);
      return clipboard.TextUtf8() == "the user's own text: 利用者の文";
    }, 3000));
    {
      ClipboardKeeper keeper(clipboard);
      clipboard.Clear();
      keeper.MarkOurs();
      if (c.ownText != nullptr) {
        clipboard.SetTextUtf8(c.ownText);
        keeper.MarkOurs();
      }
      // The operation runs; the compositor's notices come in meanwhile.
      Pump(300);
      if (c.copiedMeanwhile != nullptr) CopiedElsewhere(c.copiedMeanwhile);
      keeper.Restore();
    }
    EXPECT_TRUE(WaitUntil([&] {
      Pump(20);
      return SeenByOthers() == c.expected;
    }, 3000)) << "others see: " << SeenByOthers();
  }
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = SwaySession::MissingTools({"sway", "wl-copy", "wl-paste", "dbus-daemon", "setpriv"});
  std::unique_ptr<SwaySession> owned;
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QRasterWindow> ownedWindow;
  std::unique_ptr<swaysession::UserHand> ownedHand;
  if (skipReason.empty()) {
    owned = std::make_unique<SwaySession>();
    session = owned.get();
    if (!session->Start()) {
      setupError = "sway session: " + session->Error();
    } else {
      session->ExportToThisProcess();
      static int qtArgc = 1;
      static char qtName[] = "kivra-wayland-clipboard-test";
      static char* qtArgv[] = {qtName, nullptr};
      app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
      ownedWindow = std::make_unique<QRasterWindow>();
      window = ownedWindow.get();
      window->setTitle("Kivra clipboard test");
      window->show();
      ownedHand = swaysession::UserHand::Open();
      hand = ownedHand.get();
      if (hand == nullptr) setupError = "sway offers no virtual pointer";
    }
  }
  if (!skipReason.empty() && !swaysession::WaylandRequired())
    return swaysession::NoWaylandSession(skipReason);
  const int result = RUN_ALL_TESTS();
  ownedHand.reset();
  ownedWindow.reset();
  app.reset();
  owned.reset();
  return result;
}
