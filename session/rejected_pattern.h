// Where a rejected pattern of a style is: its level and the byte at which
// the parser stopped, to say so under the engine's own message.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivra {

struct RejectedPattern {
  int level = 0;        // 1-based level of the command
  std::string pattern;  // CP932
  // Byte offset where the parser noticed the fault; the pattern's length
  // when the parser accepted it and a later stage refused it.
  size_t offset = 0;
};

// The first level command (entry 0 the header) that the parser rejects;
// nothing when every pattern parses.
std::optional<RejectedPattern> FindRejectedPattern(const std::vector<std::string>& commands);

// The second line of the message (CP932): the style, the level and the
// pattern with the character at the offset in 【】 (empty brackets at its
// end when something is missing there).
std::string DescribeRejectedPattern(const std::string& styleName, const RejectedPattern& p);

}  // namespace kivra
