// Reading the document out of a running application: bring its window to
// the front and type the keystrokes the system file gives for it, either to
// select all and copy (the caller then reads the clipboard) or to save the
// text itself under a new name that the caller's newReadingPath gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/user_messages.h"
#include "platform/desktop/desktop.h"
#include "platform/ports.h"

namespace kivra {

struct AppReadContext {
  IDesktop& desktop;
  IClipboard& clipboard;
  IWaiter& waiter;
  IUserMessages& messages;
  std::function<void(bool)> setStartEnabled;  // whether a new Start may be asked for
  std::string systemFilePath;
  // Called whenever the reading has changed the clipboard itself (cleared
  // it), so that the user's clipboard is put back only over that change.
  std::function<void()> clipboardTaken;
  // A fresh path for a reading by file output, never one of an existing
  // file: the editor goes on editing the copy it saves. Throws FileError
  // (shown, nothing typed) when there is no place whose path can be typed.
  std::function<std::string()> newReadingPath;
  // Puts the user's clipboard back now: called before a failure message,
  // whose box lets the user copy something meanwhile.
  std::function<void()> giveClipboardBack = {};
};

struct AppReadResult {
  bool ok = false;
  bool usedFileOutput = false;
  int32_t waitTime = 0;
  std::string filePath;  // where the application saved the document (file output)
  // Select-all and copy: the clipboard's owner once it was emptied, before
  // the copy; the copy has arrived when the owner is another.
  std::optional<uint64_t> ownerBeforeCopy = std::nullopt;
};

// Pauses between the scripts, and the bounds of the waits (all pump events).
// The select-all and copy scripts follow each other without a pause: the
// desktop waits after each chord until the target has handled it, and the
// copy is awaited as a change of the clipboard's owner (AcquireDocument).
// Measured with the latency benchmark (bench/latency) on every editor of the
// sample, documents of 10 KB to 10 MB: every reading complete.
inline constexpr int kAfterPathMs = 100;
inline constexpr int kFileWaitRounds = 100, kFileWaitRoundMs = 100, kFileWaitBeepRound = 20;
// The save dialog must be in front before the path is typed (keys sent
// earlier land in the document); it is then given a moment to put the focus
// in its name field.
inline constexpr int kSaveDialogTimeoutMs = 5000;
inline constexpr int kSaveDialogSettleMs = 300;
// The file is taken once its size has stayed the same this long.
inline constexpr int kFileStableMs = 300;
inline constexpr int kFileStableTimeoutMs = 10000;

// JumpTargetName and TargetWindowTitle are code page 932; the reading's path
// (UTF-8) is typed into the save dialog character by character. Throws
// ConversionError (wait time) / FileError.
AppReadResult ReadFromApplication(AppReadContext& ctx, const std::string& JumpTargetName,
                                  const std::string& TargetWindowTitle);

// The script that types `path` (UTF-8) into a file-name field and confirms:
// select the field's text, the path with every special character quoted,
// Enter.
std::string PathEntryScript(const std::string& path);

}  // namespace kivra
