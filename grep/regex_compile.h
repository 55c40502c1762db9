// Compiling syntax trees into one instruction program; see regex_compile.cpp.
#pragma once

#include <vector>

#include "grep/regex_prog.h"
#include "grep/regex_syntax.h"

namespace kivra {

// One program for all patterns (at most 32); a run over a line reports which
// of them occur somewhere in it.
Prog CompilePatterns(const std::vector<Syntax>& patterns);

}  // namespace kivra
