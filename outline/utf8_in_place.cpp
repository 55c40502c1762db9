// CP932 never needs more bytes than the UTF-8 it comes from (a character of
// two UTF-8 bytes takes at most two, of three or four at most two), so when a
// document is converted a slice at a time into its own buffer, the text
// converted so far never overtakes the text still to read, and a large
// document costs no second copy. Only stray bytes after a byte-order mark can
// grow (one byte becomes a two-byte mark); then the rest is converted into a
// new string.
#include "outline/utf8_in_place.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "jString/codec.h"

namespace kivra {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The end of a slice that begins at `from`, moved back so that it does not
// cut a UTF-8 sequence.
size_t SliceEnd(const std::string& s, size_t from, size_t sliceBytes) {
  size_t end = std::min(s.size(), from + sliceBytes);
  if (end == s.size()) return end;
  for (int back = 0; back < 3 && end > from + 1; ++back) {
    if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80) break;
    --end;
  }
  return end;
}

}  // namespace

void ConvertUtf8InPlace(std::string& s, size_t sliceBytes) {
  sliceBytes = std::max<size_t>(sliceBytes, 4);  // room for one whole character
  size_t read = s.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  size_t write = 0;
  while (read < s.size()) {
    const size_t end = SliceEnd(s, read, sliceBytes);
    const std::string out = Utf8ToCp932(std::string_view(s).substr(read, end - read));
    if (write + out.size() > end) {
      std::string grown = s.substr(0, write) + out;
      grown += Utf8ToCp932(std::string_view(s).substr(end));
      s = std::move(grown);
      return;
    }
    std::memcpy(s.data() + write, out.data(), out.size());
    write += out.size();
    read = end;
  }
  s.resize(write);
}

}  // namespace kivra
