// Program entry: the application object titled "Kivra", the main window with
// its system file, then the event loop.
#include <QApplication>
#include <QEventLoop>

#include "app/kivra1.h"
#include "app/program_icon.h"

#include "platform/desktop/system_desktop.h"
#include "platform/signals/termination_signals.h"
#include "vbfunc/script_stop.h"

int main(int argc, char** argv) {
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
  // Without an X display there is no desktop to drive: reading from an
  // application and jumping then find no window.
  auto desktop = kivra::CreateSystemDesktop(
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  services.desktop = desktop.get();
  kivra::TfrmKivra1 window(services);
  if (!window.Created()) return 1;
  window.show();
  return app.exec();
}
