// The message table: every entry survives the conversion to code page 932,
// every id finds its own entry, and arguments land where %n stands.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/messages.h"
#include "jString/codec.h"

namespace kivra {
namespace {

TEST(MessageTable, EveryEntryConvertsToCp932WithoutLoss) {
  for (const MessageEntry& e : AllMessages()) {
    SCOPED_TRACE(e.utf8);
    const std::string& cp932 = Message(e.id);
    EXPECT_EQ(Cp932ToUtf8(cp932), e.utf8);
    EXPECT_EQ(cp932.find(kNoCp932Mark), std::string::npos);
    EXPECT_FALSE(cp932.empty());
  }
}

TEST(MessageTable, EveryIdHasItsOwnEntryInOrder) {
  std::set<std::string> texts;
  int index = 0;
  for (const MessageEntry& e : AllMessages()) {
    EXPECT_EQ(static_cast<int>(e.id), index++) << e.utf8;
    EXPECT_EQ(MessageUtf8(e.id), e.utf8);
    EXPECT_TRUE(texts.insert(e.utf8).second) << "said twice: " << e.utf8;
  }
  EXPECT_EQ(index, static_cast<int>(Msg::kGrepExtraCharacters) + 1);
}

TEST(MessageTable, ArgumentsReplaceTheirPlaceholders) {
  struct Case {
    Msg id;
    std::initializer_list<std::string> args;
    const char* utf8;
  } cases[] = {
      {Msg::kWindowNotFound, {Utf8ToCp932("エディタ")}, "エディタが見つかりません"},
      {Msg::kNotFound, {"100%1"}, "<100%1>は見つかりませんでした"},  // not replaced twice
      {Msg::kRejectedPatternAt,
       {Utf8ToCp932("型"), "2", "^a", "(", ""},
       "スタイル「型」 階層 2: ^a【(】"},
      {Msg::kNoStyles, {"ignored"}, "Kivraのデータがありません"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToUtf8(MessageWith(c.id, c.args)), c.utf8);
  // A missing argument leaves nothing behind.
  EXPECT_EQ(Cp932ToUtf8(MessageWith(Msg::kCannotOpen, {})), " を開けません");
  // The command-line tools' form keeps UTF-8 arguments as they are, also
  // those code page 932 has no character for.
  EXPECT_EQ(MessageUtf8With(Msg::kWindowNotFound, {"Ünïcødé 〜 ♞"}), "Ünïcødé 〜 ♞が見つかりません");
}

}  // namespace
}  // namespace kivra
