// The two integer readers of the system file.
#pragma once

#include <cstdint>
#include <string_view>

namespace kivra {

// The lenient integer of 初階:/固行: (at most 255 bytes looked at).
int32_t LenientInteger(std::string_view text);
// The strict integer of the wait time; false when the text is no integer.
bool StrictInteger(std::string_view text, int32_t& value);

}  // namespace kivra
