/*
 * Gets one document into a file and leaves its path in m.TempFilePath. A chosen file is used where
 * it lies, an application either saves a file itself or copies to the clipboard, and clipboard
 * text is awaited, given CR LF line breaks and written into ctx.tempDir. AcquireDocument picks the
 * route, and the routes meet again in one check that the file exists and is not empty. Both waits
 * look for text; the one after an application's copy also watches for a new clipboard owner, so it
 * can react sooner.
 */
#include "acquire/acquire_document.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "jString/codec.h"

namespace kivra {

namespace {

constexpr int kFirstPauseMs = 30;
constexpr int kPollMs = 200;
constexpr int kPollLimitMs = 10000;
constexpr int kBeepAtRound = 10;  // two seconds

// One document at a time: the private directory is emptied before it is
// written, so the exclusive create never meets an old one.
const char kClipboardDocumentName[] = "clipboard.txt";

void Fail(AcquireContext& ctx, Msg message) {
  if (ctx.giveClipboardBack) ctx.giveClipboardBack();
  ctx.messages.ShowMessage(Message(message), Topmost::Suspend);
  ctx.setStartEnabled(true);
}

}  // namespace

std::string ClipboardTextToDocument(const std::string& utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r') {
      // Steps over the LF of a CR LF pair, so that the pair gives one line break, not two. A CR at
      // the very end has no next byte to test.
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      crlf += "\r\n";
    } else if (c == '\n') {
      crlf += "\r\n";
    } else {
      crlf += c;
    }
  }
  return crlf;
}

bool WaitForClipboardText(AcquireContext& ctx) {
  ctx.waiter.Wait(kFirstPauseMs);
  // Rounds 0 to 49 each wait 200 ms; at 50 (50 * 200 = 10000) the loop ends without asking
  // HasText.
  for (int round = 0; round * kPollMs < kPollLimitMs && !ctx.clipboard.HasText();) {
    ctx.setStartEnabled(false);
    ++round;
    ctx.waiter.Wait(kPollMs);
    if (round == kBeepAtRound) ctx.messages.SoundBeep(Beep::Question);
  }
  // Asked once more, since the last wait may have brought the text after the loop's final test.
  return ctx.clipboard.HasText();
}

bool WaitForCopiedText(AcquireContext& ctx, uint64_t ownerBeforeCopy) {
  const int64_t start = ctx.waiter.NowMs();
  // Due at once, so the first pass looks for text even when the owner has not changed.
  int64_t nextLook = start;
  uint64_t ownerLookedAt = ownerBeforeCopy;
  bool disabled = false, beeped = false;
  for (;;) {
    const uint64_t owner = ctx.clipboard.OwnerStamp();
    const int64_t now = ctx.waiter.NowMs();
    // The text of an owner is asked for once, and again at every poll: an
    // owner without text is not asked over and over.
    if (owner != ownerLookedAt || now >= nextLook) {
      ownerLookedAt = owner;
      if (now >= nextLook) nextLook = now + kPollMs;
      if (ctx.clipboard.HasText()) return true;
    }
    const int64_t waited = now - start;
    if (waited >= kPollLimitMs) return false;
    // The loop turns about every 5 ms; the two flags let the disabling and the beep happen once
    // each, at 200 ms and at 10 * 200 = 2000 ms.
    if (!disabled && waited >= kPollMs) {
      ctx.setStartEnabled(false);
      disabled = true;
    }
    if (!beeped && waited >= kBeepAtRound * kPollMs) {
      ctx.messages.SoundBeep(Beep::Question);
      beeped = true;
    }
    ctx.waiter.Wait(kOwnerWatchMs);
  }
}

AcquireResult AcquireDocument(AcquireContext& ctx, RunState& m, DocumentSource source,
                              const JumpTarget& target, int32_t& waitTime) {
  const std::string& jumpTargetName = target.Name();
  m.JumpTargetName = jumpTargetName;
  const bool targetIsClipboard = target.IsClipboard();

  if (source == DocumentSource::File) {
    const std::string chosen = ctx.chooseFile ? ctx.chooseFile() : std::string();
    if (chosen.empty()) {
      ctx.setStartEnabled(true);
      return AcquireResult::Cancelled;
    }
    m.TempFilePath = chosen;
  } else {
    m.TempFilePath.clear();
    m.TargetWindowTitle = jumpTargetName;

    // A target that is the clipboard overrides the Application source: no window is driven and the
    // clipboard is read directly.
    bool readClipboard = targetIsClipboard || source == DocumentSource::Clipboard;
    std::optional<uint64_t> ownerBeforeCopy;
    if (source == DocumentSource::Application && !targetIsClipboard) {
      AppReadResult app;
      if (ctx.readFromApplication)
        app = ctx.readFromApplication(m.JumpTargetName, m.TargetWindowTitle);
      // The wait time is loaded before anything can fail, and kept.
      waitTime = app.waitTime;
      if (!app.ok) {
        ctx.setStartEnabled(true);
        return AcquireResult::Failed;
      }
      readClipboard = !app.usedFileOutput;
      ownerBeforeCopy = app.ownerBeforeCopy;
      if (app.usedFileOutput) m.TempFilePath = app.filePath;
    }

    if (readClipboard) {
      const bool arrived =
          ownerBeforeCopy ? WaitForCopiedText(ctx, *ownerBeforeCopy) : WaitForClipboardText(ctx);
      if (!arrived) {
        Fail(ctx, Msg::kNoClipboardText);
        return AcquireResult::Failed;
      }
      // The user's text never lands where others can read it (0600, in a
      // 0700 directory of this process), and no planted link is followed.
      ctx.tempDir->RemoveFiles();
      const std::string text = ctx.clipboard.TextUtf8();
      if (source == DocumentSource::Application && ctx.clipboardTaken) ctx.clipboardTaken();
      m.TempFilePath = ctx.tempDir->WriteNewFile(kClipboardDocumentName, ClipboardTextToDocument(text));
    }
  }

  // The other sources set the title above; a chosen file keeps a title already in m and gets the
  // jump target's name only when there is none.
  if (m.TargetWindowTitle.empty()) m.TargetWindowTitle = jumpTargetName;

  std::error_code error;
  // With the error code, exists gives false for a failed look-up instead of throwing, so that case
  // ends in the same message as a missing file.
  if (m.TempFilePath.empty() || !std::filesystem::exists(m.TempFilePath, error)) {
    Fail(ctx, Msg::kReadingFailed);
    return AcquireResult::Failed;
  }
  const auto size = std::filesystem::file_size(m.TempFilePath, error);
  if (error)
    throw FileError(MessageWith(Msg::kCannotOpen, {Utf8ToCp932(m.TempFilePath)}));
  if (size == 0) {
    Fail(ctx, Msg::kEmptyDocumentFile);
    return AcquireResult::Failed;
  }
  return AcquireResult::Ready;
}

}  // namespace kivra
