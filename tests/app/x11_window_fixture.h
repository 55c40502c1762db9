// The window on the private X session as the program runs it: over the real
// clipboard and the X11 desktop, with documents opened in mousepad for it;
// and main() of such a suite, which starts the session before any test.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/x11_desktop.h"
#include "platform/qt/qt_ports.h"
#include "tests/app/window_fixture.h"
#include "tests/app/x11_app_helpers.h"
#include "tests/support/hand_on_keyboard.h"
#include "tests/support/mousepad_window.h"
#include "tests/support/x11_session.h"

namespace kivra::testing {

// The session RunOnX11Session starts.
inline testing::X11Session* x11Session = nullptr;

class X11WindowFixture : public WindowFixture {
 protected:
  void TearDown() override {
    window.reset();
    hand.reset();
    for (pid_t pid : editors) x11Session->Stop(pid);
    editors.clear();
    WindowFixture::TearDown();
  }

  // Creates and shows the window over the real clipboard and desktop, with
  // a copy of `systemFile` beside it (none when empty).
  void CreateOnRealDesktop(const fs::path& systemFile) {
    if (!systemFile.empty()) fs::copy_file(systemFile, dir / "kivra.sys");
    realDesktop = CreateX11Desktop(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    ASSERT_NE(realDesktop, nullptr);
    hand = std::make_unique<HandOnTheKeyboard>(*realDesktop);
    KivraServices s;
    s.boxes = &sink;
    s.clipboard = &realClipboard;
    s.waiter = &realWaiter;
    s.desktop = hand.get();
    s.programDir = dir.string() + "/";
    s.environment = Environment();
    s.helpFile = (dir / "KIVRA.hlp").string();
    window = std::make_unique<TfrmKivra1>(s);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Mousepad with `text` as its document `name`; its window's title. A
  // failure is reported when it does not start or its window does not appear.
  QString OpenInMousepad(const std::string& text, const std::string& name = "doc.txt") {
    const fs::path doc = dir / name;
    std::ofstream(doc) << text;
    const pid_t editor = testing::LaunchMousepad(*x11Session, doc.string());
    EXPECT_GT(editor, 0);
    editors.push_back(editor);
    const QString title = QString::fromStdString(testing::MousepadTitle(doc.string()));
    EXPECT_TRUE(WaitUntil([&] { return FindClient(title) != 0; }, 15000)) << title.toStdString();
    return title;
  }

  QtClipboard realClipboard;
  QtWaiter realWaiter;
  std::unique_ptr<IDesktop> realDesktop;
  std::unique_ptr<HandOnTheKeyboard> hand;  // over realDesktop; the window's desktop
  std::vector<pid_t> editors;  // stopped when the test ends
};

// main() of a suite: the X session with openbox (a skip, or a failure where
// X11 is required, when it or one of `tools` is missing), then the tests
// under Qt on that display.
inline int RunOnX11Session(int argc, char** argv, const std::vector<std::string>& tools) {
  testing::X11Session session;
  const std::string missing = testing::X11Session::MissingTools(tools);
  if (!missing.empty()) return testing::NoX11Session(missing);
  if (!session.Start(true)) return testing::NoX11Session(session.Error());
  session.ExportToThisProcess();
  x11Session = &session;
  qputenv("QT_QPA_PLATFORM", "xcb");
  int status = 0;
  {
    QApplication app(argc, argv);
    // Polls keep this process answering for the selections it owns.
    SetWaitPump([] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QTest::qWait(20);
    });
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
    SetWaitPump({});
  }
  x11Session = nullptr;
  return status;
}

}  // namespace kivra::testing
