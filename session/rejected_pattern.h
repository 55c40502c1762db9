// Where a rejected pattern of a style is: its level and the byte at which
// the parser stopped, to say so under the engine's own message.
#pragma once

#include <optional>
#include <string>

#include "grep/tgrep.h"

namespace kivra {

struct RejectedPattern {
  int level = 0;        // 1-based level of the command
  std::string pattern;  // CP932
  // Byte offset where the parser noticed the fault; the pattern's length
  // when the parser accepted it and a later stage refused it.
  size_t offset = 0;
};

// Where the extraction's error says its pattern was rejected: the level is
// the pattern's place among the level commands, which the extraction runs
// in their order. Nothing for an error that does not say where.
std::optional<RejectedPattern> RejectedPatternOf(const EGrepError& error);

// The second line of the message (CP932): the style, the level and the
// pattern with the character at the offset in 【】 (empty brackets at its
// end when something is missing there).
std::string DescribeRejectedPattern(const std::string& styleName, const RejectedPattern& p);

}  // namespace kivra
