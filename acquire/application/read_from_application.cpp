#include "acquire/application/read_from_application.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/messages.h"
#include "common/kivra_error.h"
#include "config/target_keys.h"
#include "config/wait_time.h"
#include "jString/codec.h"
#include "vbfunc/activate_app_window.h"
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
  ctx.messages.ShowMessage(message, Topmost::Suspend);
  ctx.setStartEnabled(true);
  AppReadResult r;
  r.waitTime = waitTime;
  return r;
}

// Waits, pumping, until a new window of the target's process is in front:
// the dialog that the file-output script opened. Another program's window
// never takes the path; when the target's process is unknown, any new
// window is taken.
bool WaitForDialog(AppReadContext& ctx, WindowId mainWindow,
                   const std::vector<WindowId>& windowsBefore) {
  const uint32_t process = ctx.desktop.WindowProcessId(mainWindow);
  const int64_t deadline = ctx.waiter.NowMs() + kSaveDialogTimeoutMs;
  for (;;) {
    const WindowId front = ctx.desktop.ForegroundWindow();
    const bool isNew = front != 0 && front != mainWindow &&
                       std::find(windowsBefore.begin(), windowsBefore.end(), front) ==
                           windowsBefore.end();
    if (isNew && (process == 0 || ctx.desktop.WindowProcessId(front) == process)) return true;
    if (ctx.waiter.NowMs() >= deadline) return false;
    ctx.waiter.Wait(20);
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
  if (!ActivateAppWindow(ctx.desktop, TargetWindowTitle, "", 0))
    return Fail(ctx, MessageWith(Msg::kWindowNotFound, {TargetWindowTitle}), waitTime);

  AppReadResult result;
  result.waitTime = waitTime;
  if (!fileOutputScript.empty()) {
    result.usedFileOutput = true;
    result.filePath = TempFilePath;
    const WindowId mainWindow = ctx.desktop.ForegroundWindow();
    const std::vector<WindowId> windowsBefore = ctx.desktop.WindowsTopDown();
    SendKeyScript(ctx.desktop, fileOutputScript);
    if (!WaitForDialog(ctx, mainWindow, windowsBefore)) {
      BringKivraBack(ctx, kivra);
      return Fail(ctx, MessageWith(Msg::kNoSaveDialog, {TargetWindowTitle}), waitTime);
    }
    ctx.waiter.Wait(kSaveDialogSettleMs);
    SendKeyScript(ctx.desktop, PathEntryScript(TempFilePath));
    ctx.waiter.Wait(kAfterPathMs);
    WaitForFile(ctx, TempFilePath);
  } else {
    ctx.clipboard.Clear();
    if (ctx.clipboardTaken) ctx.clipboardTaken();
    SendKeyScript(ctx.desktop, selectAllScript);
    ctx.waiter.Wait(kAfterSelectAllMs);
    SendKeyScript(ctx.desktop, copyScript);
    ctx.waiter.Wait(kAfterCopyMs);
    SendKeyScript(ctx.desktop, "{LEFT}{RIGHT}");
  }
  BringKivraBack(ctx, kivra);
  result.ok = true;
  return result;
}

}  // namespace kivra
