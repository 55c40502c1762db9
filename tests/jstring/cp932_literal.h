// Tests write their Japanese text as UTF-8 literals and turn it into the
// code page 932 bytes the program works with.
#pragma once

#include <string>

#include "jString/codec.h"

namespace kivra::testing {

inline std::string Sj(const char* utf8) { return Utf8ToCp932(utf8); }

}  // namespace kivra::testing
