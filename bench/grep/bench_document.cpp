/*
 * Makes a synthetic document by joining short phrases picked by a pseudo-random sequence. The
 * literals are UTF-8, and ToCp932 turns them into code page 932 through iconv. Phrases are
 * converted once, before the loop, which then only appends bytes.
 */
#include "bench_document.h"

#include <iconv.h>

#include <cstdint>
#include <stdexcept>

namespace kivra::bench {

std::string ToCp932(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  // More than enough, as no character takes over two bytes in CP932: the 3-byte "●" gets 10 bytes,
  // uses 2, and the resize below drops the other 8.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  // Closed before the result is checked, so the throw below leaks no descriptor.
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("text has no CP932 form");
  out.resize(out.size() - outLeft);
  return out;
}

std::vector<std::string> LevelPatterns() {
  const char* const utf8[] = {
      "^●", "^◎", "^○", "^◆", "^◇", "^第[0-9０-９]+章", "^第[0-9０-９]+節",
      "^[0-9]+\\.[0-9]+ ", "^[0-9]+\\.[0-9]+\\.[0-9]+",
  };
  std::vector<std::string> out;
  for (const char* p : utf8) out.push_back(ToCp932(p));
  return out;
}

std::string MakeDocument(size_t bytes) {
  const std::vector<std::string> words = {
      ToCp932("日本国民は、"), ToCp932("正当に選挙された"), ToCp932("国会における"),
      ToCp932("代表者を通じて行動し、"), ToCp932("われらとわれらの子孫のために、"),
      ToCp932("諸国民との協和による成果と、"), ToCp932("わが国全土にわたつて"),
      ToCp932("自由のもたらす恵沢を確保し、"), ToCp932("ソフトウェア表示の"), "ASCII text ",
      "1999 ", ToCp932("１２３"), ToCp932("ｶﾀｶﾅ"), ToCp932("●印は行頭でない"),
  };
  const std::vector<std::string> marks = {
      ToCp932("●"), ToCp932("◎"), ToCp932("○"), ToCp932("◆"), ToCp932("◇"),
  };
  const std::string dai = ToCp932("第"), sho = ToCp932("章"), setsu = ToCp932("節");
  std::string doc;
  // The last line may overshoot by less than 256 bytes: five phrases of at most 30 bytes, a 6-byte
  // heading and CR LF make 158.
  doc.reserve(bytes + 256);
  // Must not be zero: the shifts and XORs would then yield zero for ever.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  while (doc.size() < bytes) {
    const uint64_t r = next() % 100;
    if (r < 2) {
      doc += marks[next() % marks.size()];
    } else if (r < 3) {
      doc += dai + std::to_string(next() % 30 + 1) + (next() % 2 ? sho : setsu);
    } else if (r < 4) {
      doc += std::to_string(next() % 9 + 1) + "." + std::to_string(next() % 9 + 1) + " ";
    }
    const int n = static_cast<int>(next() % 6);  // empty lines happen too
    for (int i = 0; i < n; ++i) doc += words[next() % words.size()];
    doc += "\r\n";
  }
  return doc;
}

}  // namespace kivra::bench
