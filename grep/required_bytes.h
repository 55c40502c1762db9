// A prefilter for patterns the automaton must read to the end of every line
// (".*x$"): bytes that every match contains, so a line without any of them
// cannot match and need not be read by the automaton; see required_bytes.cpp.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "grep/regex_prog.h"
#include "grep/regex_syntax.h"

namespace kivra {

class RequiredBytes {
 public:
  // From the patterns of one set and their compiled program. Empty (no
  // filter) unless every pattern needs some byte, the bytes chosen are few,
  // and some pattern is not anchored at the line start (an anchored set is
  // settled by the automaton in the first bytes of a line, faster than any
  // search of the line).
  RequiredBytes(const std::vector<Syntax>& patterns, const Prog& prog);

  bool Empty() const { return count_ == 0; }
  // Whether every chosen byte lies below 0x40: a byte no CP932 double-byte
  // character contains, so its presence in the CP932 form of a UTF-8 line is
  // its presence in the UTF-8 bytes.
  bool AllBelowTrailBytes() const;
  // Whether the line contains one of the bytes (true when there is no filter).
  bool MayMatch(std::string_view line) const;

 private:
  uint8_t bytes_[3] = {};
  int count_ = 0;
};

}  // namespace kivra
