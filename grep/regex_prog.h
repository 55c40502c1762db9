// The instruction program, the type that connects the compiler to the
// matchers: a Thompson automaton over the bytes of one line, built so that
// every path consumes whole characters (see regex_compile.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace kivra {

enum class InstOp : uint8_t {
  kFail,   // no way on
  kByte,   // consume one byte in [lo, hi], go to out
  kSplit,  // go to out and to out1
  kNop,    // go to out
  kAssert, // go to out when the condition holds at this position
  kMatch,  // pattern `arg` matched
};

enum class AssertKind : uint8_t {
  kLineStart,         // no byte consumed yet
  kLineEnd,           // no byte left
  kLoneLeadFollows,   // the next byte is NUL or there is none: a lead byte
                      // just consumed was a character of its own
};

struct Inst {
  InstOp op = InstOp::kFail;
  uint8_t lo = 0, hi = 0;  // kByte
  AssertKind assert = AssertKind::kLineStart;
  uint32_t out = 0, out1 = 0;
  uint32_t arg = 0;        // kMatch: pattern index
};

struct Prog {
  std::vector<Inst> insts;      // insts[0] is a kFail that nothing reaches
  std::vector<uint32_t> owner;  // per instruction: the patterns whose match
                                // it can still lead to (bit i = pattern i)
  uint32_t start = 0;
  uint32_t patternCount = 0;
  uint32_t allPatterns = 0;     // mask of every pattern
  uint32_t unanchored = 0;      // patterns that can match after the line start
};

}  // namespace kivra
