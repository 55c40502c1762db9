// Kivra's Wayland clipboard on a private headless GNOME Shell, this process
// a native Wayland client as the program is there. Mutter takes a client's
// clipboard only with the serial of an input event newer than the one the
// clipboard was last set with, and drops it silently otherwise: the user's
// clipboard put back right after the heading a jump offered, with no key or
// click in between (the jump stopped because the shell brought Kivra
// forward, or the user's Alt+Tab back), never reached the clipboard. Such a
// change is made again at the user's next click here, unless someone else
// has copied meanwhile. What the clipboard holds is read by another program
// (tests/support/gnome_clipboard_hand.py), as the user's next paste would.
#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QRasterWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "platform/clipboard_keeper.h"
#include "platform/gnome/gnome_desktop.h"
#include "platform/qt/wayland_clipboard.h"
#include "tests/support/gnome_session.h"
#include "tests/support/mutter_user_hand.h"
#include "tests/support/x11_session.h"

namespace kivra {
namespace {

using gnomesession::CallExtension;
using gnomesession::GnomeSession;
using testing::WaitUntil;

// The session's virtual monitor (gnome_session.cpp): the maximized window
// is under its middle.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;
constexpr int kHandMs = 8000;  // the clipboard window gives up after 5 s without the focus
const char* const kTitle = "kivra-clipboard-test";
const std::string kHeading = "● 準備";
const std::string kUserText = "the user's own text: 利用者の文";

GnomeSession* session = nullptr;
IDesktop* desktop = nullptr;
QWindow* window = nullptr;
gnomesession::MutterUserHand* hand = nullptr;
std::string skipReason, setupError;

void Pump(int ms) {
  WaitUntil([] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return false;
  }, ms);
}

// The shell's id of the window titled `title` (a regular expression); 0 if none.
std::string ShellWindowId(const std::string& title) {
  const std::string windows = CallExtension(*session, "ListWindows");
  std::smatch m;
  const std::regex entry(R"(\((?:uint64 )?(\d+), ')" + title + "'");
  return std::regex_search(windows, m, entry) ? m[1].str() : "";
}

bool InFront() { return GnomeProgramHasFocus(*desktop).value_or(false); }

// The window in front by the shell's doing, with no input to it.
bool ShellBringsForward() {
  const std::string id = ShellWindowId(kTitle);
  if (id.empty()) return false;
  CallExtension(*session, "Activate", {id});
  return WaitUntil([] {
    Pump(50);
    return InFront();
  }, 5000);
}

// Counts the presses that reach the window.
class PressCount : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return QObject::eventFilter(watched, event);
  }
  int presses = 0;
};
PressCount* pressCount = nullptr;

// Runs `action` at the next press that reaches the window, while armed.
class OnPress : public QObject {
 public:
  explicit OnPress(std::function<void()> action) : action_(std::move(action)) {
    window->installEventFilter(this);
  }
  ~OnPress() override { Disarm(); }
  void Disarm() {
    if (window != nullptr) window->removeEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && action_) std::exchange(action_, nullptr)();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

// The user's click in the window, once it has reached it; again when
// nothing came of it, as a user clicks again (the shell starts in its
// overview, whose closing can take a click meant for the window).
bool UserClicks() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int before = pressCount->presses;
    if (!hand->Click(kScreenWidth / 2, kScreenHeight / 2)) return false;
    if (WaitUntil([before] {
          Pump(20);
          return pressCount->presses > before;
        }, 2000))
      return true;
  }
  return false;
}

std::string Hand(const std::string& args) {
  return std::string("python3 ") + KIVRA_TEST_SUPPORT_DIR + "gnome_clipboard_hand.py " + args +
         " 2>/dev/null";
}

// Runs the clipboard window's `command`, bringing its window forward until
// it has acted (a window that opens while another has the focus opens
// behind it), while this process serves what it offers.
std::string RunHand(const std::string& command) {
  auto result = std::async(std::launch::async, [command] {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[512];
      for (size_t got; (got = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, got);
      pclose(p);
    }
    return out;
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandMs);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < giveUp) {
    Pump(100);
    const std::string id = ShellWindowId("kivra-clipboard-hand");
    if (!id.empty()) CallExtension(*session, "Activate", {id});
  }
  return result.get();
}

std::string ClipboardSeenByOthers() { return RunHand(session->InSession(Hand("paste"))); }

std::vector<ClipboardFormat> AsUsersClipboard(const std::string& text) {
  return {{"text/plain;charset=utf-8", text}, {"text/plain", text}};
}

class GnomeClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (gnomesession::GnomeRequired()) FAIL() << "required here: " << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
    clipboard_.SetFocusCheck([] { return GnomeProgramHasFocus(*desktop); });
    // As at a jump: the user's click here, the heading offered with it.
    ASSERT_TRUE(ShellBringsForward());
    ASSERT_TRUE(UserClicks());
    clipboard_.SetTextUtf8(kHeading);
    ASSERT_EQ(ClipboardSeenByOthers(), kHeading);
  }
  void TearDown() override {
    if (copier_ > 0) session->Stop(copier_);
  }
  // Another program's copy of `text`, which it serves until stopped.
  void CopiedElsewhere(const std::string& text) {
    if (copier_ > 0) session->Stop(copier_);
    const std::string copied = session->Home() + "/copied";
    std::remove(copied.c_str());
    copier_ = session->Launch({"sh", "-c", Hand("copy '" + text + "'") + " > " + copied});
    ASSERT_TRUE(WaitUntil([&] {
      Pump(100);
      const std::string id = ShellWindowId("kivra-clipboard-hand");
      if (!id.empty()) CallExtension(*session, "Activate", {id});
      return testing::ReadFile(copied) == "copied\n";
    }, kHandMs)) << "the clipboard window did not get the focus";
  }
  WaylandClipboard clipboard_;
  pid_t copier_ = -1;
};

// The user's clipboard put back with no key or click here since the
// clipboard was last set (the shell brought the window forward): after our
// own heading (a jump the shell's activation stopped), or after an editor's
// copy of its document at our request (a reading). It is there once the
// user clicks here.
TEST_F(GnomeClipboard, TheUsersClipboardPutBackWithoutInputIsThereAfterTheNextClick) {
  for (const bool editorCopied : {false, true}) {
    SCOPED_TRACE(editorCopied ? "after an editor's copy" : "after our heading");
    if (editorCopied) CopiedElsewhere("the document");
    // The keys went to the editor; the shell brings the window back.
    ASSERT_TRUE(ShellBringsForward());
    clipboard_.SetFormats(AsUsersClipboard(kUserText));
    EXPECT_TRUE(clipboard_.Pending());
    ASSERT_TRUE(ShellBringsForward());
    ASSERT_TRUE(UserClicks());
    Pump(200);
    EXPECT_FALSE(clipboard_.Pending());
    EXPECT_EQ(ClipboardSeenByOthers(), kUserText);
    // The next round starts from the heading again.
    ASSERT_TRUE(UserClicks());
    clipboard_.SetTextUtf8(kHeading);
  }
}

// The user copies in another program before coming back: that copy stays.
TEST_F(GnomeClipboard, SomeoneElsesCopyMeanwhileStays) {
  ASSERT_TRUE(ShellBringsForward());
  clipboard_.SetFormats(AsUsersClipboard(kUserText));
  CopiedElsewhere("a later copy");
  ASSERT_TRUE(ShellBringsForward());
  ASSERT_TRUE(UserClicks());
  Pump(200);
  EXPECT_FALSE(clipboard_.Pending());
  EXPECT_EQ(ClipboardSeenByOthers(), "a later copy");
}

// The user comes back and clicks the next heading at once: the click that
// gives the user's clipboard back also starts a jump, which saves the
// clipboard and offers its own heading with that click. The heading is what
// the editor would paste, and the user's text is what the jump saved and
// puts back at the click after.
TEST_F(GnomeClipboard, AJumpAtTheClickThatGivesTheClipboardBackOffersItsHeading) {
  ASSERT_TRUE(ShellBringsForward());
  clipboard_.SetFormats(AsUsersClipboard(kUserText));
  ASSERT_TRUE(clipboard_.Pending());
  std::unique_ptr<ClipboardKeeper> keeper;
  const std::string next = "● 使い方";
  // The jump runs inside the click's handling, as the list's does.
  OnPress jump([&] {
    keeper = std::make_unique<ClipboardKeeper>(clipboard_);
    clipboard_.Clear();
    keeper->MarkOurs();
    clipboard_.SetTextUtf8(next);
    keeper->MarkOurs();
  });
  ASSERT_TRUE(UserClicks());
  jump.Disarm();
  ASSERT_NE(keeper, nullptr);
  Pump(200);
  EXPECT_EQ(keeper->Saved(), AsUsersClipboard(kUserText));
  EXPECT_EQ(ClipboardSeenByOthers(), next);
  // The jump ends: the user's text goes back at the next click here.
  ASSERT_TRUE(ShellBringsForward());
  keeper->Restore();
  ASSERT_TRUE(UserClicks());
  Pump(200);
  EXPECT_EQ(ClipboardSeenByOthers(), kUserText);
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  skipReason = GnomeSession::MissingTools(
      {"gnome-shell", "gdbus", "gsettings", "dbus-daemon", "python3", "setpriv"});
  std::unique_ptr<GnomeSession> owned;
  if (skipReason.empty()) {
    owned = std::make_unique<GnomeSession>();
    session = owned.get();
    gnomesession::Options options;
    options.extensionDir = KIVRA_GNOME_EXTENSION_BUILD;
    if (!session->Start(options)) setupError = "GNOME session: " + session->Error();
    else session->ExportToThisProcess();
  }
  if (!skipReason.empty()) return gnomesession::NoGnomeSession(skipReason);
  if (!setupError.empty()) return RUN_ALL_TESTS();
  QGuiApplication app(argc, argv);
  std::unique_ptr<IDesktop> gnome;
  std::unique_ptr<gnomesession::MutterUserHand> ownHand;
  QRasterWindow shown;
  PressCount presses;
  shown.setTitle(kTitle);
  shown.installEventFilter(&presses);
  shown.showMaximized();
  window = &shown;
  pressCount = &presses;
  gnome = CreateGnomeDesktop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
                             nullptr);
  desktop = gnome.get();
  ownHand = gnomesession::MutterUserHand::Open(session->BusAddress());
  hand = ownHand.get();
  if (desktop == nullptr) setupError = "the GNOME desktop did not start";
  else if (hand == nullptr) setupError = "Mutter refused the test a pointer";
  else if (!WaitUntil([] {
             Pump(50);
             return !ShellWindowId(kTitle).empty();
           }, 30000))
    setupError = "the shell never listed the window";
  const int result = RUN_ALL_TESTS();
  // Qt 6.4's Wayland client can hang in its display's teardown (seen in
  // the end-to-end rows): the results are in, so a teardown that has not
  // ended in 20 s ends the process with them.
  std::thread([result] {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    std::fflush(nullptr);
    std::_Exit(result);
  }).detach();
  ownHand.reset();
  gnome.reset();
  return result;
}
