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
#include <thread>

#include "platform/clipboard_keeper.h"
#include "platform/desktop/paste_watch.h"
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
  // The program handles the click (the waits above leave input aside).
  WaitUntil([] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return false;
  }, 100);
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
// meanwhile must be left alone. sway drops a change whose input serial is
// older than the clipboard's, silently: so where no click has come since
// the clipboard was last set (the heading, or an editor's copy at Kivra's
// request when reading), the user's text comes back at the next click here.
TEST_F(WaylandClipboardTest, TheKeeperGivesBackWhatOnlyKivraChanged) {
  struct Case {
    const char* what;
    const char* ownText;          // what Kivra puts on it after emptying (a jump's heading)
    const char* copiedMeanwhile;  // nullptr: nobody else copied
    bool copyAskedFor;            // the copy was Kivra's doing (an editor's copy when reading)
    bool waitsForClick;           // the user's text is put back at the next click
    const char* expected;
  };
  const char* const user = "the user's own text: 利用者の文";
  const Case cases[] = {
      {"emptied by Kivra alone", nullptr, nullptr, false, false, user},
      {"another program copied after Kivra", nullptr, "copied meanwhile", false, false,
       "copied meanwhile"},
      {"Kivra's heading alone", "## 見出し", nullptr, false, true, user},
      {"another program copied after Kivra's heading", "## 見出し", "copied meanwhile", false,
       false, "copied meanwhile"},
      {"an editor copied its document at Kivra's request", nullptr, "the document", true, true,
       user},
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
      if (c.copyAskedFor) keeper.MarkOurs();
      keeper.Restore();
    }
    const auto seen = [&] {
      return WaitUntil([&] {
        Pump(20);
        return SeenByOthers() == c.expected;
      }, 3000);
    };
    Pump(300);
    EXPECT_EQ(clipboard.Pending(), c.waitsForClick);
    if (!c.waitsForClick) {
      EXPECT_TRUE(seen()) << "others see: " << SeenByOthers();
    }
    // The user's next click here; a copy elsewhere stays all the same.
    ClickOurWindow();
    EXPECT_TRUE(seen()) << "others see: " << SeenByOthers();
  }
}

// A text Kivra offers for a paste (a jump's heading) waits to be pasted
// until another program has fetched it: Kivra's own reads of its clipboard
// do not count, a paste elsewhere (wl-paste) does, and emptying the
// clipboard or giving the user's back offers nothing.
TEST_F(WaylandClipboardTest, AnOfferedTextWaitsUntilAnotherProgramFetchesIt) {
  ClickOurWindow();
  WaylandClipboard clipboard;
  const ClipboardRequests& requests = SeenClipboardRequests();
  clipboard.SetTextUtf8("## 見出し");
  ASSERT_TRUE(WaitUntil([&] {
    Pump(10);
    return clipboard.TextUtf8() == "## 見出し";
  }, 3000));
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_FALSE(clipboard.Formats().empty());
  EXPECT_TRUE(requests.PasteAwaited()) << "Kivra's own reads counted as a paste";

  EXPECT_EQ(SeenByOthers(), "## 見出し");
  EXPECT_FALSE(requests.PasteAwaited()) << "wl-paste's fetch was not seen";

  clipboard.SetTextUtf8("## 次の見出し");
  ASSERT_TRUE(requests.PasteAwaited());
  clipboard.Clear();
  EXPECT_FALSE(requests.PasteAwaited());
  clipboard.SetTextUtf8("## 次の見出し");
  clipboard.SetFormats({{"text/plain;charset=utf-8", "the user's own text"}});
  EXPECT_FALSE(requests.PasteAwaited());
}

// A plain key after a chord waits for the offered text to be fetched, for
// a bounded time, and only once: a script that never pastes is not held up
// again. Keys before the first chord (gVim's Esc) do not wait.
TEST(AwaitOfferedPaste, WaitsAfterAChordForTheFetchAtMostOnce) {
  ClipboardRequests& requests = SeenClipboardRequests();
  PlainKeys keys;
  requests.Offered();
  int waits = 0;
  AwaitOfferedPaste([&](int) { ++waits; });
  EXPECT_EQ(waits, 0) << "a key before any chord waited";

  // Ctrl+V goes out: Ctrl down, V down and up, Ctrl up.
  keys.Down(vk::kControl);
  EXPECT_FALSE(keys.IsPlain('V'));
  keys.Down('V');
  keys.Up('V');
  keys.Up(vk::kControl);
  EXPECT_TRUE(requests.chordSinceOffer);
  EXPECT_TRUE(keys.IsPlain(vk::kReturn));
  keys.Down(vk::kShift);
  EXPECT_FALSE(keys.IsPlain(0xBB)) << "a shifted key is no plain key";
  keys.Up(vk::kShift);

  AwaitOfferedPaste([&](int) {
    if (++waits == 3) ++requests.content;  // the target fetches it meanwhile
  });
  EXPECT_EQ(waits, 3);

  requests.Offered();
  requests.chordSinceOffer = true;
  const auto start = std::chrono::steady_clock::now();
  AwaitOfferedPaste([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kPasteFetchTimeoutMs));
  EXPECT_FALSE(requests.PasteAwaited());
  waits = 0;
  AwaitOfferedPaste([&](int) { ++waits; });
  EXPECT_EQ(waits, 0);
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
