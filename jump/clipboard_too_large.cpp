/*
 * Turns a refused or interrupted clipboard operation into text for the user, worded separately for
 * a jump and for a reading. TellClipboardTooLarge shows its message itself and reports that it
 * did. StopMessage only returns the text, so a caller can put the clipboard back before showing
 * it.
 */
#include "jump/clipboard_too_large.h"

#include <string>

#include "config/messages.h"

namespace kivra {

bool TellClipboardTooLarge(const ClipboardKeeper& keeper, IUserMessages& messages, Borrower who) {
  if (keeper.TooLarge().empty()) return false;
  std::string mimes;
  // The separator depends on what is already joined, so the list never starts with a comma.
  for (const std::string& m : keeper.TooLarge()) mimes += (mimes.empty() ? "" : ", ") + m;
  const Msg id = who == Borrower::kJump ? Msg::kClipboardTooLarge : Msg::kReadingClipboardTooLarge;
  messages.ShowMessage(MessageWith(id, {mimes}), Topmost::Suspend);
  return true;
}

std::optional<std::string> StopMessage(ScriptStatus why, Borrower who,
                                       const std::string& targetTitle) {
  const bool jump = who == Borrower::kJump;
  switch (why) {
    case ScriptStatus::kFocusLeft:
      return MessageWith(jump ? Msg::kTargetLeftFront : Msg::kReadingTargetLeftFront,
                         {targetTitle});
    case ScriptStatus::kEscape:
      return Message(jump ? Msg::kJumpStoppedByEscape : Msg::kReadingStoppedByEscape);
    case ScriptStatus::kUserKey:
      return Message(jump ? Msg::kJumpStoppedByKey : Msg::kReadingStoppedByKey);
    case ScriptStatus::kDone:
    case ScriptStatus::kProgramEnding:
      break;
  }
  return std::nullopt;
}

}  // namespace kivra
