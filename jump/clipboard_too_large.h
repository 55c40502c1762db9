// What the two operations that borrow the user's clipboard and keyboard (a
// reading from an application and a jump) tell the user when they cannot
// start or must stop: one message each time, the same for both.
#pragma once

#include <optional>
#include <string>

#include "common/user_messages.h"
#include "platform/clipboard_keeper.h"
#include "vbfunc/key_gate.h"

namespace kivra {

enum class Borrower { kReading, kJump };

// Shows, when `keeper` found formats too large to keep, that the operation
// does not start and which formats they are; true when it did (the caller
// then touches nothing).
bool TellClipboardTooLarge(const ClipboardKeeper& keeper, IUserMessages& messages, Borrower who);

// The message for an operation whose keys stopped for `why` (CP932); none
// for kDone and for the program ending, which shows nothing more.
// `targetTitle` names the window that lost the front.
std::optional<std::string> StopMessage(ScriptStatus why, Borrower who,
                                       const std::string& targetTitle);

}  // namespace kivra
