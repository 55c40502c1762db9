/*
 * Decides by plain backtracking whether a regular expression matches anywhere in a line, working
 * on character codes in which a double-byte character counts as one. RefParse runs a
 * recursive-descent parser that turns the pattern into a tree of RefNode, or gives nullptr when
 * the syntax is rejected. RefLineMatches decodes the line into codes and tries the tree from one
 * position after another. Each matching step gets the rest of the match as a callback, so a
 * failure further on makes earlier steps try their next choice.
 */
#include "tests/support/reference_matcher.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <functional>

namespace kivra::test {

struct RefNode {
  enum Kind { kChar, kBol, kEol, kEmpty, kSeq, kAlt, kStar, kPlus, kQuest } kind = kEmpty;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // kChar
  bool negated = false;                                // kChar: [^...]
  bool dot = false;                                    // kChar: "."
  std::vector<RefNode> kids;
};

namespace {

// CP932 lead bytes: 0x83 begins a two-byte character, while 0xB1 stands alone as one byte.
bool Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct Bad {};

class RefParser {
 public:
  explicit RefParser(std::string_view p) : p_(p) {}

  RefNode Top() {
    RefNode n = Alternation();
    if (i_ != p_.size()) throw Bad{};  // a ")" with no "("
    return n;
  }

 private:
  RefNode Alternation() {
    RefNode alt;
    alt.kind = RefNode::kAlt;
    alt.kids.push_back(Sequence());
    while (i_ < p_.size() && p_[i_] == '|') {
      ++i_;
      alt.kids.push_back(Sequence());
    }
    return alt;
  }

  // Leaves the "|" or ")" that ends it unread for the caller. "a|" therefore gets a second, empty
  // sequence, which matches without using a character.
  RefNode Sequence() {
    RefNode seq;
    seq.kind = RefNode::kSeq;
    while (i_ < p_.size() && p_[i_] != '|' && p_[i_] != ')') seq.kids.push_back(Item());
    return seq;
  }

  RefNode Item() {
    const char c = p_[i_];
    RefNode atom;
    bool repeatable = true;
    // A repeat with nothing before it ends here; so does "a**", since Item takes one repeat only
    // and the second starts a new Item.
    if (c == '*' || c == '+' || c == '?' || c == ']') throw Bad{};
    if (c == '(') {
      ++i_;
      atom = Alternation();
      // Alternation stops only at ")" or at the end, so the end here means an unclosed group.
      if (i_ >= p_.size()) throw Bad{};
      ++i_;  // ")"
    } else if (c == '^' || c == '$') {
      ++i_;
      atom.kind = c == '^' ? RefNode::kBol : RefNode::kEol;
      repeatable = false;
    } else if (c == '.') {
      ++i_;
      atom.kind = RefNode::kChar;
      atom.dot = true;
    } else if (c == '[') {
      ++i_;
      atom = Set();
    } else {
      atom.kind = RefNode::kChar;
      const uint32_t code = Char();
      atom.ranges.push_back({code, code});
    }
    if (i_ < p_.size() && (p_[i_] == '*' || p_[i_] == '+' || p_[i_] == '?')) {
      if (!repeatable) throw Bad{};
      RefNode rep;
      rep.kind = p_[i_] == '*' ? RefNode::kStar : p_[i_] == '+' ? RefNode::kPlus : RefNode::kQuest;
      rep.kids.push_back(std::move(atom));
      ++i_;
      return rep;
    }
    return atom;
  }

  RefNode Set() {
    RefNode n;
    n.kind = RefNode::kChar;
    if (i_ < p_.size() && p_[i_] == '^') {
      n.negated = true;
      ++i_;
    }
    while (true) {
      if (i_ >= p_.size()) throw Bad{};
      if (p_[i_] == ']') {
        if (n.ranges.empty()) throw Bad{};
        ++i_;
        return n;
      }
      uint32_t lo = Char(), hi = lo;
      // A "-" right before "]" is literal: "[a-]" holds "a" and "-", while "[z-a]" is rejected.
      if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
        ++i_;
        hi = Char();
        if (hi < lo) throw Bad{};
      }
      n.ranges.push_back({lo, hi});
    }
  }

  // A character or an escape.
  uint32_t Char() {
    if (i_ >= p_.size()) throw Bad{};
    auto b = static_cast<uint8_t>(p_[i_]);
    if (b == '\\') {
      if (++i_ >= p_.size()) throw Bad{};
      const char e = p_[i_];
      if (e == 'b') return ++i_, 8;
      if (e == 'n') return ++i_, 10;
      if (e == 'r') return ++i_, 13;
      if (e == 't') return ++i_, 9;
      if (e == 'x') {
        ++i_;
        uint32_t v = 0;
        int n = 0;
        // Up to four digits, so "\x82A0" is one double-byte code and "\x41g" is 0x41 followed by
        // "g".
        while (n < 4 && i_ < p_.size() && std::isxdigit(static_cast<unsigned char>(p_[i_]))) {
          v = v * 16 + std::stoi(std::string(1, p_[i_]), nullptr, 16);
          ++i_, ++n;
        }
        if (n == 0) throw Bad{};
        return v;
      }
      if (e >= '0' && e <= '7') {
        uint32_t v = 0;
        for (int n = 0; n < 6 && i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '7'; ++n, ++i_)
          v = v * 8 + (p_[i_] - '0');
        // Six digits can go past two bytes: \177777 is 0xFFFF and passes, \200000 is rejected.
        if (v > 0xFFFF) throw Bad{};
        return v;
      }
      b = static_cast<uint8_t>(p_[i_]);
    }
    if (!Lead(b)) return ++i_, b;
    if (i_ + 1 >= p_.size() || p_[i_ + 1] == '\0') throw Bad{};
    // The trail byte is joined on here, so 0x83 0x5C becomes 0x835C and its 0x5C is not read as a
    // backslash.
    const uint32_t code = b * 256u + static_cast<uint8_t>(p_[i_ + 1]);
    i_ += 2;
    return code;
  }

  std::string_view p_;
  size_t i_ = 0;
};

using Cont = std::function<bool(size_t)>;

class RefMatcher {
 public:
  explicit RefMatcher(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
      const auto b = static_cast<uint8_t>(line[i]);
      // A lead byte without a usable trail stays a code of its own here, where the pattern parser
      // would throw.
      if (Lead(b) && i + 1 < line.size() && line[i + 1] != '\0') {
        codes_.push_back(b * 256u + static_cast<uint8_t>(line[i + 1]));
        i += 2;
      } else {
        codes_.push_back(b);
        i += 1;
      }
    }
  }

  bool Anywhere(const RefNode& n) {
    // The position past the last code counts too; "$" and an empty pattern need it, above all on
    // an empty line.
    for (size_t i = 0; i <= codes_.size(); ++i)
      if (M(n, i, [](size_t) { return true; })) return true;
    return false;
  }

 private:
  static bool CharOk(const RefNode& n, uint32_t c) {
    if (n.dot) return c != 0 && c != 10 && c != 13;
    bool in = false;
    for (auto [lo, hi] : n.ranges) in = in || (lo <= c && c <= hi);
    // Unlike ".", a negated set accepts code 0.
    return n.negated ? (!in && c != 10 && c != 13) : in;
  }

  bool Seq(const RefNode& n, size_t k, size_t i, const Cont& then) {
    if (k == n.kids.size()) return then(i);
    return M(n.kids[k], i, [&](size_t j) { return Seq(n, k + 1, j, then); });
  }

  bool Star(const RefNode& x, size_t i, const Cont& then) {
    if (then(i)) return true;
    // A pass that uses nothing is refused; without this "(a*)*" could recurse forever at the same
    // position.
    return M(x, i, [&](size_t j) { return j != i && Star(x, j, then); });
  }

  bool M(const RefNode& n, size_t i, const Cont& then) {
    switch (n.kind) {
      case RefNode::kChar: return i < codes_.size() && CharOk(n, codes_[i]) && then(i + 1);
      case RefNode::kBol: return i == 0 && then(i);
      case RefNode::kEol: return i == codes_.size() && then(i);
      case RefNode::kEmpty: return then(i);
      case RefNode::kSeq: return Seq(n, 0, i, then);
      case RefNode::kAlt:
        for (const RefNode& k : n.kids)
          if (M(k, i, then)) return true;
        return false;
      case RefNode::kStar: return Star(n.kids[0], i, then);
      case RefNode::kPlus:
        return M(n.kids[0], i, [&](size_t j) { return Star(n.kids[0], j, then); });
      case RefNode::kQuest: return M(n.kids[0], i, then) || then(i);
    }
    return false;
  }

  std::vector<uint32_t> codes_;
};

}  // namespace

std::shared_ptr<const RefNode> RefParse(std::string_view pattern) {
  try {
    return std::make_shared<RefNode>(RefParser(pattern).Top());
  } catch (const Bad&) {
    return nullptr;
  }
}

bool RefLineMatches(const RefNode& pattern, std::string_view line) {
  return RefMatcher(line).Anywhere(pattern);
}

}  // namespace kivra::test
