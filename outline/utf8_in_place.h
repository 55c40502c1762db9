// Converting a UTF-8 document to code page 932 inside its own buffer.
#pragma once

#include <cstddef>
#include <string>

namespace kivra {

inline constexpr size_t kUtf8SliceBytes = size_t{1} << 20;

// Converts `text` (UTF-8, a leading byte-order mark dropped) to CP932 in
// place, `sliceBytes` at a time; the result equals DocumentToCp932 of it.
void ConvertUtf8InPlace(std::string& text, size_t sliceBytes = kUtf8SliceBytes);

}  // namespace kivra
