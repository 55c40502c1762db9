/*
 * Tables of cases for two ways to read an integer from text. The lenient one takes the number at
 * the start, gives 0 when there is none and clamps on overflow; the strict one accepts the whole
 * text or reports failure. Both know signs and hexadecimal after a $.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "config/sys_integer.h"
#include "tests/jstring/cp932_literal.h"

namespace kivra {
namespace {

using kivra::testing::Sj;

TEST(LenientInteger, LeadingNumberOfTheText) {
  struct Case {
    std::string text;
    int32_t value;
  };
  // The two rows of blanks sit on either side of the limit: after 254 blanks the 5 is byte 255 and
  // counts, after 255 it is byte 256 and is lost.
  const Case cases[] = {
      {"3", 3},
      {" 3", 3},
      {Sj("2段"), 2},
      {"", 0},
      {"abc", 0},
      {"+7", 7},
      {"-4", -4},
      {Sj("-4段"), 4},     // the minus counts only with nothing after the digits
      {"-4 ", 4},
      {"$1F", 31},
      {"$1fx", 31},
      {"$", 0},
      {"- 3", 0},          // blanks only before the sign
      {"\t3", 0},          // only half-width blanks are skipped
      {Sj("　3"), 0},      // a full-width blank is no blank
      {"0012", 12},
      {"99999999999", std::numeric_limits<int32_t>::max()},
      {"-99999999999", std::numeric_limits<int32_t>::min()},
      {std::string(255, ' ') + "5", 0},  // only 255 bytes are looked at
      {std::string(254, ' ') + "5", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(LenientInteger(c.text), c.value) << c.text;
}

TEST(StrictInteger, WholeTextOrNothing) {
  struct Case {
    std::string text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"1000", true, 1000},
      {"  1000", true, 1000},
      {"-5", true, -5},
      {"+5", true, 5},
      {"$10", true, 16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"1000 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"abc", false, 0},
      {"10a", false, 0},
      {"-", false, 0},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {Sj("１０００"), false, 0},  // full-width digits
  };
  for (const auto& c : cases) {
    // No row expects -77, so a result that was never written, or was overwritten on failure, shows
    // up.
    int32_t value = -77;
    EXPECT_EQ(StrictInteger(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, -77) << "left alone on failure: " << c.text;
    }
  }
}

}  // namespace
}  // namespace kivra
