// Getting the document of a Start into a file: a file chosen by the user,
// the clipboard's text, or the text of a running application.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/user_messages.h"
#include "acquire/application/read_from_application.h"
#include "acquire/document_source.h"
#include "common/run_state.h"
#include "jump/jump_target.h"
#include "platform/ports.h"
#include "userfiles/private_temp_dir.h"

namespace kivra {

struct AcquireContext {
  IClipboard& clipboard;
  IWaiter& waiter;
  IUserMessages& messages;
  std::function<void(bool)> setStartEnabled;
  // Shows the file-open dialog; the chosen path, or empty after Cancel.
  std::function<std::string()> chooseFile;
  // Drives the target application (jump target name, window title).
  std::function<AppReadResult(const std::string&, const std::string&)> readFromApplication;
  // The clipboard's text is written here for the Start to read; the caller
  // removes it once read.
  PrivateTempDir* tempDir = nullptr;
  // Called once the text an application copied at the program's request has
  // been read from the clipboard.
  std::function<void()> clipboardTaken;
  // Puts the user's clipboard back now, before a failure message (see
  // AppReadContext::giveClipboardBack).
  std::function<void()> giveClipboardBack = {};
};

enum class AcquireResult { Ready, Failed, Cancelled };

// Sets the run state m (JumpTargetName, TempFilePath, TargetWindowTitle).
// Ready: a non-empty file is at m.TempFilePath: the chosen file, the
// application's own copy, or a new file in ctx.tempDir. Failed: its message
// has been shown. Cancelled: the file dialog was cancelled; nothing was
// shown. The Start is enabled again at every end but Ready (after the
// message, if any).
// TempFilePath is a path in the file system's own encoding (UTF-8), never
// converted, so that any file name opens.
AcquireResult AcquireDocument(AcquireContext& ctx, RunState& m, DocumentSource source,
                              const JumpTarget& target, int32_t& waitTime);

// The clipboard wait: 30 ms, then up to 50 rounds of 200 ms while the
// clipboard has no text, the Start disabled, the question beep after the
// tenth round. True when text arrived.
bool WaitForClipboardText(AcquireContext& ctx);

// The wait for an application's copy: the text is taken as soon as the
// clipboard's owner is no longer `ownerBeforeCopy` (looked at every
// kOwnerWatchMs; a question to the display server, not to the application),
// and looked for every 200 ms as well, for an owner that took the clipboard
// again under the same stamp. The Start is disabled once the text has not
// come within 200 ms, the question beep sounds after two seconds, and the
// wait gives up after ten. True when text arrived.
inline constexpr int kOwnerWatchMs = 5;
bool WaitForCopiedText(AcquireContext& ctx, uint64_t ownerBeforeCopy);

// The document file's bytes for a clipboard text: every line break (CR LF,
// CR, LF) as CR LF, the text left in UTF-8. The document rule reads it as
// UTF-8 (as code page 932 when it is ASCII alone, which is the same), so a
// heading keeps the forms code page 932 cannot tell apart (〜 and ～, − and
// －) and the jump hands the editor the form its document holds.
std::string ClipboardTextToDocument(const std::string& utf8);

}  // namespace kivra
