// The fixed texts the grep component reports. Every rejected pattern maps to
// one GrepErrorCode; the texts themselves live in the program's message table
// (config/messages.cpp), so callers and tests never spell them twice.
#pragma once

#include <string>

namespace kivra {

enum class GrepErrorCode {
  kBadDoubleByte,      // a lead byte with no trail byte
  kBackslashAtEnd,     // the pattern ends with a backslash
  kBadHex,             // \x not followed by a hexadecimal digit
  kBadOctal,           // an octal escape above 0xFFFF
  kMissingBracket,     // a set without its closing ]
  kBadRange,           // a range whose end is below its start
  kEmptyClass,         // [] or [^]
  kMissingParen,       // ( without )
  kNeedItem,           // an operator with nothing to repeat, or a stray ]
  kExtraCharacters,    // ) without (
};

// The message of an error code, in code page 932.
const std::string& GrepErrorMessage(GrepErrorCode code);

// "検索中断しました", the text of EGrepCancel, in code page 932.
const std::string& GrepCancelMessage();

}  // namespace kivra
