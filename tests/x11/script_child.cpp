// A program that sends a long keystroke script into a window, as Kivra does
// in a jump, and ends through its event loop at a termination signal with
// the same set-up as Kivra's main. Started and killed by keyboard_x11_test.
// Usage: script_child <window title> <status file>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <fstream>
#include <string>

#include "platform/desktop/x11_desktop.h"
#include "platform/signals/termination_signals.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/script_stop.h"
#include "vbfunc/send_key_script.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  kivra::QuitOnTerminationSignals(&app, &kivra::RequestScriptStop);
  auto desktop = kivra::CreateX11Desktop(
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  if (desktop == nullptr) return 2;
  const std::string title = argv[1], statusPath = argv[2];

  QTimer::singleShot(0, [&] {
    const kivra::ActivatedWindow target = kivra::ActivateAppWindow(*desktop, title, "", 0);
    if (!target) {
      WriteFile(statusPath, "not activated");
      QCoreApplication::exit(3);
      return;
    }
    // Chords, held Shift, and a character without a key (typed through a
    // lent keycode): at any moment a key is down or a keycode is lent.
    std::string script;
    for (int i = 0; i < 2000; ++i) script += "^{HOME}\x8C\xA9+{LEFT}x";
    WriteFile(statusPath + ".sending", "");
    const kivra::ScriptStatus status = kivra::SendKeyScript(*desktop, script, target.target);
    WriteFile(statusPath, status == kivra::ScriptStatus::kProgramEnding ? "stopped" : "not stopped");
    if (status != kivra::ScriptStatus::kProgramEnding) QCoreApplication::exit(4);
  });
  return app.exec();
}
