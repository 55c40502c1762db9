// The one converter between the program's code page 932 bytes and the
// desktop's UTF-8, used at every boundary (clipboard, window titles, file
// names, labels, list rows, message boxes).
#pragma once

#include <cstdint>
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

// The length of the well-formed UTF-8 sequence that begins at byte i of s
// (1 for ASCII), or 0 when none does there.
size_t Utf8SequenceLength(std::string_view s, size_t i);

// How much of a text reads as UTF-8: its well-formed sequences of two to
// four bytes, and its stray ones (a byte that begins no well-formed
// sequence, or a sequence cut short, counted once).
struct Utf8Tally {
  uint64_t good = 0;
  uint64_t stray = 0;
};
// Counts, stopping early once `strayLimit` stray sequences have come with
// too few good ones for ClearlyUtf8 (a CP932 text stops within its first
// characters). A sequence cut by the end of `bytes` counts as stray.
void TallyUtf8(std::string_view bytes, Utf8Tally& tally, uint64_t strayLimit = 256);
// UTF-8 with a few stray bytes (a cut last character, a byte pasted from
// elsewhere): at least four good characters for each stray one.
constexpr bool ClearlyUtf8(const Utf8Tally& t) { return t.stray > 0 && t.good >= 4 * t.stray; }
// Much of it reads as UTF-8, yet not clearly: read as CP932, which the user
// is told, since the headings may come out garbled.
constexpr bool PartlyUtf8(const Utf8Tally& t) {
  return !ClearlyUtf8(t) && t.good >= 4 && t.good >= t.stray;
}

// Well-formed UTF-8 with a non-ASCII byte, or the byte-order mark first.
bool IsStrictUtf8Document(std::string_view bytes);
// The document rule: bytes that begin with the UTF-8 byte-order mark, or are
// valid UTF-8 and contain a non-ASCII byte, or are ClearlyUtf8 despite a few
// stray bytes, are converted to CP932 (the mark dropped; a stray byte
// becomes kNoCp932Mark); anything else is taken as CP932 unchanged.
bool LooksLikeUtf8Document(std::string_view bytes);
std::string DocumentToCp932(std::string_view bytes);

}  // namespace kivra
