// The Qt clipboard on a real X server, as the reading and the X11 keyboard
// rely on it: emptying it leaves nobody owning it, even when another program
// held it, so the next owner is always a change; and every request another
// program makes for it is counted, the content requests apart, by the time
// the program's events have run. xclip is the other program.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "platform/desktop/paste_watch.h"
#include "platform/qt/qt_ports.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"

namespace kivra {
namespace {

using testing::WaitUntil;
using testing::X11Session;

std::unique_ptr<X11Session> g_session;
std::unique_ptr<QGuiApplication> g_app;
std::string g_skip;

// A command's output, while this program's events keep running (it may be
// the clipboard's owner the command asks).
std::string RunPumping(const std::string& command) {
  auto result = std::async(std::launch::async, [command] {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[256];
      for (size_t got; (got = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, got);
      pclose(p);
    }
    return out;
  });
  QtWaiter waiter;
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) waiter.Wait(5);
  return result.get();
}

class QtClipboardX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_skip.empty()) KIVRA_SKIP_WITHOUT_X11(g_skip);
  }
};

TEST_F(QtClipboardX11, ClearLeavesNobodyOwningEvenAnotherProgramsClipboard) {
  QtClipboard clipboard;
  const std::string file = g_session->Home() + "/other.txt";
  testing::WriteFile(file, "another program's text");
  g_session->Launch({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
  QtWaiter waiter;
  ASSERT_TRUE(WaitUntil([&] {
    waiter.Pump();
    return clipboard.TextUtf8() == "another program's text";
  }, 5000));
  ASSERT_NE(clipboard.OwnerStamp(), 0u);
  clipboard.Clear();
  EXPECT_EQ(clipboard.OwnerStamp(), 0u) << "the other program still owns the clipboard";
  EXPECT_FALSE(clipboard.HasText());
  EXPECT_EQ(RunPumping("xclip -o -selection clipboard 2>/dev/null"), "");
}

TEST_F(QtClipboardX11, RequestsAreCountedAndContentRequestsApart) {
  QtClipboard clipboard;
  clipboard.SetTextUtf8("## 見出し");
  struct Case {
    const char* target;
    uint64_t content;  // content requests it adds
  };
  const Case cases[] = {{"TARGETS", 0}, {"UTF8_STRING", 1}, {"text/plain", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const ClipboardRequests before = SeenClipboardRequests();
    const std::string out =
        RunPumping(std::string("xclip -o -selection clipboard -t '") + c.target + "' 2>/dev/null");
    if (c.content > 0) {
      EXPECT_EQ(out, "## 見出し");
    }
    EXPECT_GE(SeenClipboardRequests().any, before.any + 1);
    EXPECT_EQ(SeenClipboardRequests().content, before.content + c.content);
  }
  ASSERT_TRUE(static_cast<bool>(SeenClipboardRequests().flush));
  SeenClipboardRequests().flush();  // a round trip that returns
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  g_skip = X11Session::MissingTools({"Xvfb", "xclip", "dbus-daemon"});
  if (g_skip.empty()) {
    g_session = std::make_unique<X11Session>();
    if (!g_session->Start(false)) {
      std::fprintf(stderr, "%s\n", g_session->Error().c_str());
      return 1;
    }
    g_session->ExportToThisProcess();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int qtArgc = 1;
    static char name[] = "qt-clipboard-x11";
    static char* qtArgv[] = {name, nullptr};
    g_app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  }
  if (!g_skip.empty()) return kivra::testing::NoX11Session(g_skip);
  const int result = RUN_ALL_TESTS();
  g_app.reset();
  g_session.reset();
  return result;
}
