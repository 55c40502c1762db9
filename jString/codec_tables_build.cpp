// Builds the codec tables by asking iconv about every BMP code point and
// every CP932 byte and byte pair, one character per call. Run at build time
// (make_codec_tables writes the tables into the library) and by the test
// that checks the tables built in against this machine's iconv.
#include "jString/codec_tables_build.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>

#include "jString/jstring.h"

namespace kivra::codec_tables {

namespace {

enum class Outcome { kConverted, kIncomplete, kRefused };

struct Result {
  Outcome outcome = Outcome::kRefused;
  size_t length = 0;  // output bytes when converted
  unsigned char bytes[8] = {};
};

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts exactly one character's bytes.
  Result One(const char* in, size_t size) {
    Result r;
    char* src = const_cast<char*>(in);
    size_t srcLeft = size;
    char* dst = reinterpret_cast<char*>(r.bytes);
    size_t dstLeft = sizeof r.bytes;
    const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (rc != static_cast<size_t>(-1) && srcLeft == 0) {
      r.outcome = Outcome::kConverted;
      r.length = sizeof r.bytes - dstLeft;
    } else if (rc == static_cast<size_t>(-1) && error == EINVAL) {
      r.outcome = Outcome::kIncomplete;
    }
    return r;
  }

 private:
  iconv_t cd_;
};

size_t EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

// The characters Linux text spells in their JIS form, and CP932 in its own.
constexpr std::pair<char32_t, char32_t> kJisVariants[] = {
    {0x301C, 0xFF5E},  // WAVE DASH → FULLWIDTH TILDE
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE → PARALLEL TO
    {0x2212, 0xFF0D},  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
    {0x00A2, 0xFFE0},  // CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN
    {0x2014, 0x2015},  // EM DASH → HORIZONTAL BAR
};

}  // namespace

bool IconvKnowsCp932() {
  return Converter("CP932", "UTF-8").ok() && Converter("UTF-8", "CP932").ok();
}

std::unique_ptr<EncodeTable> BuildEncodeTableFromIconv() {
  auto table = std::make_unique<EncodeTable>();
  Converter cd("CP932", "UTF-8");
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    uint16_t code = 0;
    if (cp < 0x80) {
      code = static_cast<uint16_t>(kSingleByteFlag | cp);  // also without iconv
    }
    if (cd.ok() && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      char utf8[3];
      const Result r = cd.One(utf8, EncodeUtf8(cp, utf8));
      code = 0;
      if (r.outcome == Outcome::kConverted && r.length == 1) {
        code = static_cast<uint16_t>(kSingleByteFlag | r.bytes[0]);
      } else if (r.outcome == Outcome::kConverted && r.length == 2 && r.bytes[0] >= 0x80) {
        code = static_cast<uint16_t>(r.bytes[0] << 8 | r.bytes[1]);
      }
    }
    table->code[cp] = code;
  }
  for (const auto& [jis, cp932] : kJisVariants) table->code[jis] = table->code[cp932];
  return table;
}

namespace {

DecodeStep Converted(const Result& r, int consumed) {
  DecodeStep step{};
  for (size_t k = 0; k < r.length; ++k) step.utf8[k] = static_cast<char>(r.bytes[k]);
  step.info = static_cast<uint8_t>(r.length | consumed << kConsumedShift);
  return step;
}

DecodeStep Replacement(int consumed, uint8_t flags = 0) {
  return DecodeStep{{'\xEF', '\xBF', '\xBD'},  // U+FFFD
                    static_cast<uint8_t>(3 | consumed << kConsumedShift | flags)};
}

}  // namespace

std::unique_ptr<DecodeTable> BuildDecodeTableFromIconv() {
  auto table = std::make_unique<DecodeTable>();
  Converter cd("UTF-8", "CP932");
  for (int b = 0; b < 0x100; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // A refused byte that looks like a lead takes a trail byte along, so
    // that one bad character gives one U+FFFD.
    const uint8_t takesTrail = IsLeadByte(byte) ? kTakesTrailFlag : 0;
    DecodeStep& single = table->single[b];
    if (!cd.ok()) {
      single = b < 0x80 ? DecodeStep{{static_cast<char>(b)}, 1 | 1 << kConsumedShift}
                        : Replacement(1, takesTrail);
      continue;
    }
    const char in1[1] = {static_cast<char>(b)};
    const Result r = cd.One(in1, 1);
    if (r.outcome == Outcome::kConverted && r.length >= 1 && r.length <= 3) {
      single = Converted(r, 1);
      continue;
    }
    if (r.outcome != Outcome::kIncomplete) {
      single = Replacement(1, takesTrail);
      continue;
    }
    single = DecodeStep{{}, kLeadFlag};
    for (int t = 0; t < 0x100; ++t) {
      const char in2[2] = {static_cast<char>(b), static_cast<char>(t)};
      const Result pr = cd.One(in2, 2);
      const bool bothGo = IsLeadByte(byte) && IsCp932Trail(static_cast<unsigned char>(t));
      table->pair[b << 8 | t] = pr.outcome == Outcome::kConverted && pr.length >= 1 && pr.length <= 3
                                    ? Converted(pr, 2)
                                    : Replacement(bothGo ? 2 : 1);
    }
  }
  return table;
}

}  // namespace kivra::codec_tables
