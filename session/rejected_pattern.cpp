#include "session/rejected_pattern.h"

#include "config/messages.h"
#include "jString/codec.h"
#include "jString/jstring.h"

namespace kivra {

std::optional<RejectedPattern> RejectedPatternOf(const EGrepError& error) {
  const std::optional<GrepErrorPlace>& place = error.place();
  if (!place) return std::nullopt;
  return RejectedPattern{place->patternIndex + 1, place->pattern, place->offset};
}

std::string DescribeRejectedPattern(const std::string& styleName, const RejectedPattern& p) {
  // One whole character is marked; at the end the brackets stand empty, where
  // something is missing.
  size_t end = p.offset;
  if (end < p.pattern.size()) end += Cp932CharWidth(p.pattern, end);
  return MessageWith(Msg::kRejectedPatternAt,
                     {styleName, std::to_string(p.level), p.pattern.substr(0, p.offset),
                      p.pattern.substr(p.offset, end - p.offset), p.pattern.substr(end)});
}

}  // namespace kivra
