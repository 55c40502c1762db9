// Whom the Wayland clipboard believes about being in front, under Qt's
// offscreen platform (its clipboard is the process's own): the desktop's
// focus check, where it answers, over Qt's idea of the active window, which
// Qt 6.4 can get wrong for good after a quick focus change. A change made
// while in front is on the clipboard at once; otherwise it waits, and the
// program's own reads see it meanwhile.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QRasterWindow>

#include <optional>

#include "platform/qt/wayland_clipboard.h"

namespace kivra {
namespace {

// Qt's window shown and active, or not shown yet.
void QtSaysActive(QWindow& window, bool active) {
  if (active) {
    window.show();
    window.requestActivate();
  }
  QElapsedTimer waited;
  waited.start();
  while ((QGuiApplication::applicationState() == Qt::ApplicationActive) != active &&
         waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(QGuiApplication::applicationState() == Qt::ApplicationActive, active);
}

TEST(WaylandClipboardFocus, TheDesktopsAnswerWinsOverQts) {
  struct Case {
    const char* what;
    bool qtActive;
    bool withCheck;
    std::optional<bool> check;
    bool madeAtOnce;
  };
  // The offscreen platform activates a window but never takes the
  // activation away again: the cases where Qt says inactive come first.
  const Case cases[] = {
      {"Qt lost the activation, the shell says Kivra has the focus", false, true, true, true},
      {"the shell cannot tell, Qt says inactive", false, true, std::nullopt, false},
      {"no check (other desktops), Qt says inactive", false, false, std::nullopt, false},
      {"Qt kept an activation, the shell says another window has it", true, true, false, false},
      {"the shell cannot tell, Qt says active", true, true, std::nullopt, true},
      {"no check (other desktops), Qt says active", true, false, std::nullopt, true},
  };
  QRasterWindow window;
  window.resize(100, 100);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaylandClipboard clipboard;
    if (c.withCheck) clipboard.SetFocusCheck([&c] { return c.check; });
    QtSaysActive(window, c.qtActive);
    const std::string text = "見出し " + std::to_string(++n);
    clipboard.SetTextUtf8(text);
    EXPECT_EQ(clipboard.Pending(), !c.madeAtOnce);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString() == text, c.madeAtOnce);
    // The program's own reads see what it put there, made or waiting.
    EXPECT_EQ(clipboard.TextUtf8(), text);
    EXPECT_TRUE(clipboard.HasText());
  }
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
