// The syntax tree of one pattern, the type that connects the parser to the
// compiler. It is kept flat, in postfix order (operands before their
// operator), so that the compiler walks it with a loop and a stack and no
// stage ever recurses over a tree the user built.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace kivra {

// Character codes: a single-byte character is its byte, a double-byte one is
// lead * 256 + trail.
using CharCode = uint32_t;
constexpr CharCode kMaxCharCode = 0xFFFF;

// A set of character codes as sorted, disjoint, non-adjacent ranges.
class CodeSet {
 public:
  void Add(CharCode lo, CharCode hi);  // unsorted adds are fine; see Normalize
  void Normalize();                     // sorts and merges the ranges
  CodeSet Complement() const;           // over 0..kMaxCharCode; needs Normalize
  void Remove(CharCode code);           // needs Normalize, keeps it normalized
  bool Contains(CharCode code) const;   // needs Normalize
  const std::vector<std::pair<CharCode, CharCode>>& Ranges() const { return ranges_; }

 private:
  std::vector<std::pair<CharCode, CharCode>> ranges_;
};

enum class SyntaxOp : uint8_t {
  kChars,   // one character of sets[arg]
  kEmpty,   // matches the empty string
  kBol,     // start of the line
  kEol,     // end of the line
  kConcat,  // the two operands in order
  kAlt,     // either operand
  kStar,    // operand zero or more times
  kPlus,    // operand one or more times
  kQuest,   // operand zero times or once
};

struct SyntaxNode {
  SyntaxOp op;
  uint32_t arg = 0;  // index into Syntax::sets for kChars
};

struct Syntax {
  std::vector<SyntaxNode> postfix;  // evaluates to exactly one operand
  std::vector<CodeSet> sets;
};

}  // namespace kivra
