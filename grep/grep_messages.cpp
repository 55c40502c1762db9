/*
 * Looks up the grep texts in the program's message table.
 */
#include "grep/grep_messages.h"

#include "config/messages.h"

namespace kivra {

const std::string& GrepErrorMessage(GrepErrorCode code) {
  // Codes map by offset, so both enums must keep one order; only the last code's distance is
  // checked.
  static_assert(static_cast<int>(GrepErrorCode::kExtraCharacters) ==
                static_cast<int>(Msg::kGrepExtraCharacters) - static_cast<int>(Msg::kGrepBadDoubleByte));
  return Message(static_cast<Msg>(static_cast<int>(Msg::kGrepBadDoubleByte) + static_cast<int>(code)));
}

const std::string& GrepCancelMessage() { return Message(Msg::kSearchInterrupted); }

}  // namespace kivra
