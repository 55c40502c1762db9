// A plain, slow converter that asks iconv about one character at a time.
// The table-driven codec must give exactly its results.
#pragma once

#include <string>
#include <string_view>

namespace kivra::reference {

std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
bool LooksLikeUtf8Document(std::string_view bytes);

}  // namespace kivra::reference
