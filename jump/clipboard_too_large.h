// The message that names the formats of the user's clipboard that were too
// large to keep while the program borrowed it; both borrowers (reading from
// an application and the jump) give the same one.
#pragma once

#include "common/user_messages.h"
#include "platform/clipboard_keeper.h"

namespace kivra {

// Shows the message when `keeper` left any format out; nothing otherwise.
void TellClipboardTooLarge(const ClipboardKeeper& keeper, IUserMessages& messages);

}  // namespace kivra
