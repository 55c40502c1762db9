// The names a keystroke script may put in braces, with their Win32
// virtual-key codes. Searched in order; the first equal name wins.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kivra {

struct KeyName {
  std::string_view name;  // upper-case ASCII
  uint8_t virtualKey;
};

extern const std::array<KeyName, 44> KeyNameTable;

// The virtual key of a braced name, ignoring the case of ASCII letters;
// false when the table has no such name.
bool LookUpKeyName(std::string_view name, uint8_t& virtualKey);

}  // namespace kivra
