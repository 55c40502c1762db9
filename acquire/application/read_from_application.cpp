#include "acquire/application/read_from_application.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

#include "config/messages.h"
#include "common/kivra_error.h"
#include "config/target_keys.h"
#include "config/wait_time.h"
#include "jString/codec.h"
#include "jump/clipboard_too_large.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/key_gate.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8); }

AppReadResult Fail(AppReadContext& ctx, const std::string& message, int32_t waitTime) {
  // The clipboard is back before the box, which lets the user copy meanwhile.
  if (ctx.giveClipboardBack) ctx.giveClipboardBack();
  ctx.messages.ShowMessage(message, Topmost::Suspend);
  ctx.setStartEnabled(true);
  AppReadResult r;
  r.waitTime = waitTime;
  return r;
}

// Waits, pumping, until a new window of the target's process is in front:
// the dialog that the file-output script opened, which then takes keys too.
// Another program's window never takes the path; when the target's process
// is unknown, any new window is taken. A key of the user's ends the wait.
bool WaitForDialog(AppReadContext& ctx, KeyGate& gate, const std::vector<WindowId>& windowsBefore) {
  const KeyTarget& target = gate.Target();
  const int64_t deadline = ctx.waiter.NowMs() + kSaveDialogTimeoutMs;
  for (;;) {
    const WindowId front = ctx.desktop.ForegroundWindow();
    const bool isNew = front != 0 && front != target.window &&
                       std::find(windowsBefore.begin(), windowsBefore.end(), front) ==
                           windowsBefore.end();
    if (isNew && (target.processId == 0 || ctx.desktop.WindowProcessId(front) == target.processId)) {
      gate.Admit(front);
      return true;
    }
    if (ctx.waiter.NowMs() >= deadline) return false;
    ctx.waiter.Wait(kPauseWatchMs);
    if (!gate.KeyboardStillFree()) return false;
  }
}

void BringKivraBack(AppReadContext& ctx, WindowId kivra) {
  if (kivra == 0) return;
  ctx.desktop.BringToFront(kivra);
  const int64_t deadline = ctx.desktop.NowMs() + kActivationTimeoutMs;
  while (ctx.desktop.ForegroundWindow() != kivra && ctx.desktop.NowMs() < deadline)
    ctx.desktop.PumpStep();
}

// Waits for the file to appear (the beep after two seconds), then until its
// size has stopped changing, so that a file still being written is not read.
void WaitForFile(AppReadContext& ctx, const std::string& path) {
  for (int i = 0; i < kFileWaitRounds && !FileExists(path);) {
    ctx.setStartEnabled(false);
    ++i;
    ctx.waiter.Wait(kFileWaitRoundMs);
    if (i == kFileWaitBeepRound) ctx.messages.SoundBeep(Beep::Question);
  }
  if (!FileExists(path)) return;  // the caller reports the missing file
  const int64_t deadline = ctx.waiter.NowMs() + kFileStableTimeoutMs;
  int64_t size = FileSize(path);
  int64_t stableSince = ctx.waiter.NowMs();
  while (ctx.waiter.NowMs() - stableSince < kFileStableMs && ctx.waiter.NowMs() < deadline) {
    ctx.waiter.Wait(50);
    const int64_t now = FileSize(path);
    if (now != size) {
      size = now;
      stableSince = ctx.waiter.NowMs();
    }
  }
}

}  // namespace

std::string PathEntryScript(const std::string& path) {
  return "^a" + QuoteForScript(Utf8ToCp932(path)) + "{ENTER}";
}

AppReadResult ReadFromApplication(AppReadContext& ctx, const std::string& JumpTargetName,
                                  const std::string& TargetWindowTitle) {
  ctx.clipboard.Clear();
  if (ctx.clipboardTaken) ctx.clipboardTaken();
  const int32_t waitTime = ReadWaitTime(ctx.systemFilePath);
  const std::vector<std::string> keys = ReadTargetKeys(
      ctx.systemFilePath, JumpTargetName, {Cp932("全範:"), Cp932("複写:"), "open:"});
  const std::string& selectAllScript = keys[0];
  const std::string& copyScript = keys[1];
  const std::string& fileOutputScript = keys[2];

  if (selectAllScript.empty() && fileOutputScript.empty())
    return Fail(ctx, MessageWith(Msg::kNoReadScripts, {JumpTargetName}), waitTime);
  // The reading's path is settled before any window is touched, so a
  // refusal types nothing.
  std::string TempFilePath;
  if (!fileOutputScript.empty()) {
    try {
      TempFilePath = ctx.newReadingPath ? ctx.newReadingPath() : std::string();
    } catch (const FileError& e) {
      return Fail(ctx, e.message(), waitTime);
    }
  }
  // The program's own window is in front as the Start begins: it comes back
  // by its id, never by a title its help window may share.
  const WindowId kivra = ctx.desktop.ForegroundWindow();
  const ActivatedWindow activated = ActivateAppWindow(ctx.desktop, TargetWindowTitle, "", 0);
  if (!activated)
    return Fail(ctx, MessageWith(Msg::kWindowNotFound, {TargetWindowTitle}), waitTime);

  // Every key of every script goes only to the window brought forward or to
  // another window of its process (its save dialog); the first stop ends
  // the whole reading.
  KeyGate gate(ctx.desktop, activated.target);
  AppReadResult result;
  result.waitTime = waitTime;
  if (!fileOutputScript.empty()) {
    result.usedFileOutput = true;
    result.filePath = TempFilePath;
    const std::vector<WindowId> windowsBefore = ctx.desktop.WindowsTopDown();
    SendKeyScript(gate, fileOutputScript);
    if (!gate.Stopped() && !WaitForDialog(ctx, gate, windowsBefore) && !gate.Stopped()) {
      BringKivraBack(ctx, kivra);
      return Fail(ctx, MessageWith(Msg::kNoSaveDialog, {TargetWindowTitle}), waitTime);
    }
    gate.Pause(ctx.waiter, kSaveDialogSettleMs);
    SendKeyScript(gate, PathEntryScript(TempFilePath));
    gate.Pause(ctx.waiter, kAfterPathMs);
    if (!gate.Stopped()) WaitForFile(ctx, TempFilePath);
  } else {
    ctx.clipboard.Clear();
    if (ctx.clipboardTaken) ctx.clipboardTaken();
    result.ownerBeforeCopy = ctx.clipboard.OwnerStamp();
    SendKeyScript(gate, selectAllScript);
    SendKeyScript(gate, copyScript);
    SendKeyScript(gate, "{LEFT}{RIGHT}");
  }
  if (gate.Stopped()) {
    BringKivraBack(ctx, kivra);
    const std::optional<std::string> why =
        StopMessage(gate.Reason(), Borrower::kReading, TargetWindowTitle);
    if (why) return Fail(ctx, *why, waitTime);
    if (ctx.giveClipboardBack) ctx.giveClipboardBack();
    ctx.setStartEnabled(true);
    AppReadResult stopped;
    stopped.waitTime = waitTime;
    return stopped;
  }
  BringKivraBack(ctx, kivra);
  result.ok = true;
  return result;
}

}  // namespace kivra
