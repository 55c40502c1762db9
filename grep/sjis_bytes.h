// Byte classes of code page 932 as the grep component sees them: a lead byte
// followed by a byte that is not NUL (within the line) forms one double-byte
// character; a lead byte anywhere else is a character of its own.
#pragma once

#include <cstdint>

namespace kivra {

constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace kivra
