// The one converter between the program's code page 932 bytes and the
// desktop's UTF-8, used at every boundary (clipboard, window titles, file
// names, labels, list rows, message boxes).
#pragma once

#include <string>
#include <string_view>

namespace kivra {

// Shown for a character that has no code page 932 form: "〓" (0x81 0xAC).
inline constexpr char kNoCp932Mark[] = "\x81\xAC";

// UTF-8 → CP932. JIS variants that Linux text carries are mapped first
// (U+301C→U+FF5E, U+2016→U+2225, U+2212→U+FF0D, U+00A2→U+FFE0,
// U+00A3→U+FFE1, U+00AC→U+FFE2, U+2014→U+2015); what still has no CP932 form
// becomes kNoCp932Mark; invalid UTF-8 bytes become kNoCp932Mark too. Never
// throws, never drops the text after a bad byte.
std::string Utf8ToCp932(std::string_view utf8);
// The same, appended to `out` (no string of its own for each piece).
void AppendUtf8AsCp932(std::string_view utf8, std::string& out);

// CP932 → UTF-8. Bytes that are no valid CP932 become U+FFFD; the rest of
// the text is kept.
std::string Cp932ToUtf8(std::string_view cp932);
// The same, appended to `out`.
void AppendCp932AsUtf8(std::string_view cp932, std::string& out);

// The document rule: bytes that begin with the UTF-8 byte-order mark, or are
// valid UTF-8 and contain a non-ASCII byte, are converted to CP932 (the mark
// dropped); anything else is taken as CP932 unchanged.
bool LooksLikeUtf8Document(std::string_view bytes);
std::string DocumentToCp932(std::string_view bytes);

}  // namespace kivra
