// A deliberately naive matcher for differential tests: a recursive-descent
// parser and a backtracker over decoded characters, sharing no code with the
// engine. Exponential in the worst case; only for tiny patterns and texts.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kivra::test {

struct RefNode;

// A parsed pattern; empty when the pattern is malformed.
std::shared_ptr<const RefNode> RefParse(std::string_view pattern);

// Whether the pattern matches somewhere in the line (no line end in it).
bool RefLineMatches(const RefNode& pattern, std::string_view line);

}  // namespace kivra::test
