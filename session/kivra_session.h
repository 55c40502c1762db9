// The program's flow outside the window: the system file read at start-up,
// the Start (style, acquisition, load, extraction) and the jump to a heading.
// The window hands in what the user chose and shows what comes back; all
// that reaches the desktop goes through the ports given here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "acquire/document_source.h"
#include "common/run_state.h"
#include "common/user_messages.h"
#include "config/styles.h"
#include "outline/document.h"
#include "config/system_file.h"
#include "outline/outline_model.h"
#include "outline/shown_rows.h"
#include "jump/jump_target.h"
#include "platform/desktop/desktop.h"
#include "platform/ports.h"
#include "session/start_screen.h"
#include "userfiles/private_temp_dir.h"
#include "userfiles/user_environment.h"

namespace kivra {

struct SessionPorts {
  IUserMessages& messages;
  IClipboard& clipboard;
  IWaiter& waiter;
  IDesktop& desktop;
  // Shows the file-open dialog; the chosen path (UTF-8), or empty.
  std::function<std::string()> chooseFile;
  // Where the user's files are looked for and kept.
  UserEnvironment environment;
  // Where a jump target's caret is (null: not seen).
  ICaretReader* carets = nullptr;
};

// The user's choices at the moment of a Start (names in CP932).
struct StartChoice {
  int styleIndex = -1;
  std::string styleName;
  DocumentSource documentSource = DocumentSource::Application;
  JumpTarget jumpTarget;
};

class KivraSession {
 public:
  explicit KivraSession(SessionPorts ports);

  // Reads the first system file of the search order (beside the program in
  // programDir, ending with '/', then the user's and the system's
  // configuration, then the installed sample). On success the
  // lists fill the target and style selectors; a non-empty fatalMessage
  // means the program must end after showing it.
  LoadSystemFileResult Open(const std::string& programDir);

  // One Start. A rejected pattern throws EGrepError whose message keeps the
  // engine's text on its first line and names the style, the level and the
  // pattern on a second; the screen then shows that level.
  void Start(const StartChoice& choice, IStartScreen& screen);

  // Jumps to the heading in `row` of `rows` (the list as shown, with the
  // item of every row).
  void Jump(const ShownRows& rows, int row, const JumpTarget& target);

  OutlineModel& Model() { return model_; }
  const RunState& Run() const { return run_; }
  const StyleState& Style() const { return style_; }
  const std::string& SystemFilePath() const { return systemFilePath_; }
  int32_t WaitTime() const { return waitTime_; }

 private:
  void Extract(const Document& document, IStartScreen& screen);
  // On a desktop Kivra has no driver for, tells the user what works there
  // and returns true: reading from an application and jumping into one stop.
  bool TellDesktopNotDriven();

  SessionPorts ports_;
  OutlineModel model_;
  RunState run_;
  // The command list and style settings live from one Start to the next, as
  // the pseudo-style with an empty search text reuses them.
  StyleState style_;
  std::string systemFilePath_;
  // The clipboard's text of a Start, on disk only until it has been read;
  // the directory goes with the session.
  PrivateTempDir tempDir_;
  int32_t waitTime_ = 0;
  // False once an extraction has begun to overwrite the outline and not
  // finished it: the outline buttons then stay off.
  bool outlineIntact_ = true;
};

}  // namespace kivra
