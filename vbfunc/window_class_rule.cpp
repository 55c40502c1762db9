/*
 * Takes a class name out of a "- Name" title and returns the first window from the top that has
 * it.
 */
#include "vbfunc/window_class_rule.h"

namespace kivra {
namespace {

// Control characters count as blanks; the cast keeps bytes above 0x7F from doing so where char is
// signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Class names are ASCII in practice; a byte above 0x7F is compared as it is.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace

std::string ClassNamedByTitle(const std::string& requestedTitle) {
  if (requestedTitle.empty() || requestedTitle.front() != '-') return {};
  // "-  Emacs " gives begin 3 and end 8, hence "Emacs"; with blanks alone both meet at the end and
  // the result is empty.
  size_t begin = 1;
  while (begin < requestedTitle.size() && IsBlank(requestedTitle[begin])) ++begin;
  size_t end = requestedTitle.size();
  while (end > begin && IsBlank(requestedTitle[end - 1])) --end;
  return requestedTitle.substr(begin, end - begin);
}

WindowId FindWindowByNamedClass(IDesktop& desktop, const std::string& requestedTitle) {
  const std::string cls = ClassNamedByTitle(requestedTitle);
  // An empty name would otherwise equal the class of a window that reports none.
  if (cls.empty()) return 0;
  for (WindowId w : desktop.WindowsTopDown())
    if (EqualIgnoringAsciiCase(desktop.WindowClass(w), cls)) return w;
  return 0;
}

}  // namespace kivra
