// Program entry: the application object titled "Kivra", the main window with
// its system file, then the event loop.
#include <QApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/kivra1.h"
#include "app/program_icon.h"

#include "platform/atspi/atspi_caret_reader.h"
#include "platform/desktop/system_desktop.h"
#include "platform/qt/wayland_clipboard.h"
#include "platform/signals/termination_signals.h"
#include "vbfunc/script_stop.h"

int main(int argc, char** argv) {
  // In a Wayland session Kivra is a native Wayland client unless the user
  // chose a platform: XTest through XWayland would reach no Wayland window.
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string platform =
      kivra::QtPlatformToRequest(env("QT_QPA_PLATFORM"), env("WAYLAND_DISPLAY"));
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication app(argc, argv);
  // The application's title. Message boxes carry it themselves; a display
  // name would be appended to every window caption ("Kivra９５ — Kivra").
  QApplication::setApplicationName(QStringLiteral("Kivra"));
  QApplication::setWindowIcon(kivra::ProgramIcon());

  // A termination signal stops a running script before its next key and
  // then ends the event loop, so that the desktop below is destroyed in
  // order and gives back every key and keycode it holds.
  kivra::QuitOnTerminationSignals(&app, &kivra::RequestScriptStop);

  kivra::KivraServices services;
  // The desktop driver fits the session (X11, a wlroots compositor …);
  // without a display there is none, and reading from an application and
  // jumping find no window; on a desktop without a driver they say so.
  kivra::DesktopChoice chosen;
  auto desktop = kivra::CreateSystemDesktop(
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
      QGuiApplication::platformName().toStdString(), &chosen);
  if (chosen.throughXWayland)
    std::fprintf(stderr,
                 "kivra: running through XWayland (QT_QPA_PLATFORM=%s): only X11 windows can be "
                 "read from and jumped into\n",
                 env("QT_QPA_PLATFORM").c_str());
  services.desktop = desktop.get();
  // A Wayland client sets the clipboard only while it is in front: what
  // goes back to the user after a jump waits for Kivra to be in front again.
  std::unique_ptr<kivra::WaylandClipboard> waylandClipboard;
  if (kivra::IsWaylandPlatform(QGuiApplication::platformName().toStdString())) {
    waylandClipboard = std::make_unique<kivra::WaylandClipboard>();
    waylandClipboard->SetFocusCheck(kivra::ProgramFocusCheck(*desktop, chosen));
    services.clipboard = waylandClipboard.get();
  }
  // A jump into an editor whose find runs asynchronously waits until its
  // caret has moved.
  kivra::AtspiCaretReader carets;
  services.carets = &carets;
  kivra::TfrmKivra1 window(services);
  if (!window.Created()) return 1;
  window.show();
  return app.exec();
}
