// Checking a whole document against the UTF-8 half of the document rule,
// fast enough to do on every Start: a hundred megabytes of Japanese text
// took longer to check one character at a time than to search.
#pragma once

#include <string_view>

namespace kivra {

struct Utf8Check {
  bool valid = true;      // well-formed UTF-8 throughout (no overlong form,
                          // surrogate, code above U+10FFFF or cut sequence)
  bool nonAscii = false;  // some byte is 0x80 or above
};

// The same answer as checking with the codec's own decoder, taken 32 or 16
// bytes at a time where the processor can (see utf8_check.cpp).
Utf8Check CheckUtf8(std::string_view bytes);

// The one-character-at-a-time check, the reference for the fast ones.
Utf8Check CheckUtf8Plain(std::string_view bytes);

// One chosen way, for the tests: 32 or 16 bytes at a time (the plain check
// where the processor cannot), or 0 for the plain one.
Utf8Check CheckUtf8Width(std::string_view bytes, int width);

}  // namespace kivra
