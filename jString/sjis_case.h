// Case mapping of code page 932 text, standing in for the Windows ANSI case
// functions: half-width a-z and A-Z change, double-byte characters are kept
// whole (their trail byte may look like a letter), everything else stays.
#pragma once

#include <string>

namespace kivra {

std::string UpperCaseCp932(const std::string& s);
std::string LowerCaseCp932(const std::string& s);

// Upper-casing for the outline search: like UpperCaseCp932, and also folds
// the full-width Latin small letters ａ-ｚ to Ａ-Ｚ.
std::string SearchFoldCp932(const std::string& s);

// Byte-wise stand-in for the locale comparison: <0, 0, >0. The
// case-insensitive form folds ASCII letters only.
int CompareCp932(const std::string& a, const std::string& b);
int CompareCp932IgnoreCase(const std::string& a, const std::string& b);

}  // namespace kivra
