// Kivra's KWin script, loaded into the running KWin over D-Bus
// (org.kde.KWin /Scripting) once per run and unloaded when this object goes,
// which the program's orderly exit after a termination signal also reaches.
//
// The script calls back into this process (Next on the service registered
// here): each call carries the result of the last command and waits for its
// answer, the next command. Commands are answered while the program's
// events run, so every wait here pumps them. Needs a QCoreApplication.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/kwin/kwin_window_report.h"

namespace kivra::kwin {

// A command of the script's, as script/kivra_windows.js reads it.
struct ScriptCommand {
  std::string op;   // "list", "activate", "restore", "above"
  std::string id;   // the window, for activate and restore
  uint32_t pid = 0;  // the process, for above
  bool on = false;   // for above

  static ScriptCommand List() { return {"list", "", 0, false}; }
  static ScriptCommand Activate(std::string id) { return {"activate", std::move(id), 0, false}; }
  static ScriptCommand Restore(std::string id) { return {"restore", std::move(id), 0, false}; }
  static ScriptCommand Above(uint32_t pid, bool on) { return {"above", "", pid, on}; }
};

class KWinScript {
 public:
  // `pump` runs one step of the program's own events. nullptr with `error`
  // set when KWin is not on the session bus or refuses the script.
  static std::unique_ptr<KWinScript> Load(std::function<void()> pump, std::string* error);
  ~KWinScript();
  KWinScript(const KWinScript&) = delete;
  KWinScript& operator=(const KWinScript&) = delete;

  // Runs one command in KWin and returns the report that followed it;
  // nullopt when the script did not answer in time (it is then loaded
  // again for the next command).
  std::optional<WindowReport> Run(const ScriptCommand& command);

  // The name the script was loaded under ("kivra-PID").
  const std::string& PluginName() const;

  struct State;

 private:
  explicit KWinScript(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kivra::kwin
