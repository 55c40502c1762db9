#include "session/rejected_pattern.h"

#include <algorithm>

#include "config/messages.h"
#include "grep/regex_parse.h"
#include "grep/tgrep.h"
#include "jString/codec.h"
#include "jString/jstring.h"
#include "outline/level_commands.h"

namespace kivra {

std::optional<RejectedPattern> FindRejectedPattern(const std::vector<std::string>& commands) {
  const LevelCommands levels = SelectLevelCommands(commands);
  for (size_t i = 0; i < levels.patterns.size(); ++i) {
    Syntax syntax;
    ParseFailure failure{};
    const std::string& pattern = levels.patterns[i];
    const int level = static_cast<int>(i) + 1;
    if (!ParsePattern(pattern, &syntax, &failure))
      return RejectedPattern{level, pattern, std::min(failure.offset, pattern.size())};
    // Parsed, yet a later stage may still refuse it as a whole.
    try {
      TGrep grep;
      grep.SetRegExp(pattern);
    } catch (const EGrepError&) {
      return RejectedPattern{level, pattern, pattern.size()};
    }
  }
  return std::nullopt;
}

std::string DescribeRejectedPattern(const std::string& styleName, const RejectedPattern& p) {
  // One whole character is marked; at the end the brackets stand empty, where
  // something is missing.
  size_t end = p.offset;
  if (end < p.pattern.size())
    end += IsLeadByte(static_cast<unsigned char>(p.pattern[end])) && end + 1 < p.pattern.size() ? 2 : 1;
  return MessageWith(Msg::kRejectedPatternAt,
                     {styleName, std::to_string(p.level), p.pattern.substr(0, p.offset),
                      p.pattern.substr(p.offset, end - p.offset), p.pattern.substr(end)});
}

}  // namespace kivra
