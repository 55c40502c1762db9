// Parsing a pattern into its syntax tree; see regex_parse.cpp.
#pragma once

#include <string_view>

#include "grep/grep_messages.h"
#include "grep/regex_syntax.h"

namespace kivra {

// Where a pattern was rejected: the error and the byte offset at which the
// parser noticed it.
struct ParseFailure {
  GrepErrorCode code;
  size_t offset;
};

// Parses a code page 932 pattern. Returns false and fills *failure when the
// pattern is malformed; *out is then unspecified.
bool ParsePattern(std::string_view pattern, Syntax* out, ParseFailure* failure);

// Parses or throws EGrepError with the error's fixed message and its place
// (patternIndex: the pattern's index in a set).
Syntax ParsePatternOrThrow(std::string_view pattern, int patternIndex = 0);

}  // namespace kivra
