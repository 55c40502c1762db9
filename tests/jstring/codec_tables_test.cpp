// The tables compiled into the library were asked of iconv on the build
// machine; here they must equal what this machine's iconv gives, so a build
// that ran with other gconv modules, or a generator that wrote a table
// wrongly, is caught entry for entry.
#include <gtest/gtest.h>

#include <cstring>

#include "jString/codec_tables.h"
#include "jString/codec_tables_build.h"

namespace kivra::codec_tables {
namespace {

TEST(CodecTables, BuiltInTablesEqualThisMachinesIconv) {
  ASSERT_TRUE(IconvKnowsCp932());
  const auto encode = BuildEncodeTableFromIconv();
  const auto decode = BuildDecodeTableFromIconv();
  for (size_t cp = 0; cp < std::size(encode->code); ++cp)
    ASSERT_EQ(Encoder().code[cp], encode->code[cp]) << "U+" << std::hex << cp;
  const auto same = [](const DecodeStep& a, const DecodeStep& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (size_t b = 0; b < std::size(decode->single); ++b)
    ASSERT_TRUE(same(Decoder().single[b], decode->single[b])) << "byte " << std::hex << b;
  for (size_t p = 0; p < std::size(decode->pair); ++p)
    ASSERT_TRUE(same(Decoder().pair[p], decode->pair[p])) << "pair " << std::hex << p;
}

}  // namespace
}  // namespace kivra::codec_tables
