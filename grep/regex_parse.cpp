// Parsing: pattern text -> Syntax (postfix nodes).
//
// The pattern is read left to right, one character at a time, where a
// character is a single byte or a lead byte with its trail (a lead byte with
// no usable trail is an error, so no later stage ever sees half a character).
// Atoms (a character, ".", a set, "^", "$", a group) are emitted as soon as
// they are read; a postfix operator applies to the node emitted last; the
// concatenation of two items is emitted only when a third item starts or the
// alternative ends, which is what lets the operator of the second item bind
// first. Groups are a stack of frames, one per open "(", each remembering how
// many items and alternatives of its own are waiting on the operand stack, so
// nesting costs memory, never native stack.
//
// The first fault met decides the message, so "(a]" reports the stray "]"
// rather than the missing ")". Every message and the pattern that provokes it
// are pinned by tests/grep/parse_errors_test.cpp.
#include "grep/regex_parse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "jString/jstring.h"
#include "grep/tgrep.h"

namespace kivra {
namespace {

struct Frame {
  int items = 0;      // items of the current alternative on the stack (0..2)
  bool hasAlt = false;  // a finished alternative is on the stack
};

class Parser {
 public:
  Parser(std::string_view pattern, Syntax* out) : p_(pattern), out_(out) {}

  void Run() {
    frames_.push_back(Frame{});
    while (i_ < p_.size()) {
      const char c = p_[i_];
      switch (c) {
        case '(':
          BeginItem();
          ++i_;
          frames_.push_back(Frame{});
          canRepeat_ = false;
          break;
        case ')':
          if (frames_.size() == 1) Fail(GrepErrorCode::kExtraCharacters);
          ++i_;
          EndAlternative();
          frames_.pop_back();
          ++frames_.back().items;  // the group is an item of the enclosing frame
          canRepeat_ = true;
          break;
        case '|':
          ++i_;
          EndAlternative();
          canRepeat_ = false;
          break;
        case '*':
        case '+':
        case '?':
          if (!canRepeat_) Fail(GrepErrorCode::kNeedItem);
          ++i_;
          Emit(c == '*' ? SyntaxOp::kStar : c == '+' ? SyntaxOp::kPlus : SyntaxOp::kQuest);
          canRepeat_ = false;  // one operator per item
          break;
        case ']':
          Fail(GrepErrorCode::kNeedItem);
        case '^':
        case '$':
          ++i_;
          Atom(c == '^' ? SyntaxOp::kBol : SyntaxOp::kEol, 0);
          canRepeat_ = false;  // an anchor is not a character to repeat
          break;
        case '.': {
          ++i_;
          CodeSet any;
          any.Add(0, kMaxCharCode);
          any.Normalize();
          any.Remove(0x00);
          any.Remove(0x0A);
          any.Remove(0x0D);
          CharsAtom(std::move(any));
          break;
        }
        case '[':
          ++i_;
          CharsAtom(ParseSet());
          break;
        default: {
          const CharCode code = c == '\\' ? ParseEscape() : ReadChar();
          CodeSet one;
          one.Add(code, code);
          CharsAtom(std::move(one));
          break;
        }
      }
    }
    if (frames_.size() > 1) Fail(GrepErrorCode::kMissingParen);
    EndAlternative();
  }

 private:
  [[noreturn]] void Fail(GrepErrorCode code) { throw ParseFailure{code, i_}; }

  void Emit(SyntaxOp op, uint32_t arg = 0) { out_->postfix.push_back({op, arg}); }

  // Joins the two items waiting in the current frame before a new one starts.
  void BeginItem() {
    Frame& f = frames_.back();
    if (f.items == 2) {
      Emit(SyntaxOp::kConcat);
      f.items = 1;
    }
  }

  void Atom(SyntaxOp op, uint32_t arg) {
    BeginItem();
    Emit(op, arg);
    ++frames_.back().items;
  }

  void CharsAtom(CodeSet set) {
    out_->sets.push_back(std::move(set));
    Atom(SyntaxOp::kChars, static_cast<uint32_t>(out_->sets.size() - 1));
    canRepeat_ = true;
  }

  // Reduces the current alternative to one operand and joins it to the
  // alternative before it, if any.
  void EndAlternative() {
    Frame& f = frames_.back();
    if (f.items == 0) Emit(SyntaxOp::kEmpty);
    if (f.items == 2) Emit(SyntaxOp::kConcat);
    if (f.hasAlt) Emit(SyntaxOp::kAlt);
    f.items = 0;
    f.hasAlt = true;
  }

  // One character at i_, which the caller knows exists.
  CharCode ReadChar() {
    const auto lead = static_cast<uint8_t>(p_[i_]);
    if (!IsLeadByte(lead)) {
      ++i_;
      return lead;
    }
    if (i_ + 1 >= p_.size() || p_[i_ + 1] == '\0') Fail(GrepErrorCode::kBadDoubleByte);
    const auto trail = static_cast<uint8_t>(p_[i_ + 1]);
    i_ += 2;
    return lead * 256u + trail;
  }

  static int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
  }

  // A backslash escape starting at i_ (the backslash), outside or inside a set.
  CharCode ParseEscape() {
    if (i_ + 1 >= p_.size()) Fail(GrepErrorCode::kBackslashAtEnd);
    ++i_;
    const char c = p_[i_];
    switch (c) {
      case 'b': ++i_; return 0x08;
      case 'n': ++i_; return 0x0A;
      case 'r': ++i_; return 0x0D;
      case 't': ++i_; return 0x09;
      case 'x': {
        ++i_;
        CharCode v = 0;
        int n = 0;
        for (; n < 4 && i_ < p_.size() && DigitValue(p_[i_], 16) >= 0; ++n, ++i_)
          v = v * 16 + DigitValue(p_[i_], 16);
        if (n == 0) Fail(GrepErrorCode::kBadHex);
        return v;
      }
      default:
        break;
    }
    if (DigitValue(c, 8) >= 0) {
      CharCode v = 0;
      for (int n = 0; n < 6 && i_ < p_.size() && DigitValue(p_[i_], 8) >= 0; ++n, ++i_)
        v = v * 8 + DigitValue(p_[i_], 8);
      if (v > kMaxCharCode) Fail(GrepErrorCode::kBadOctal);
      return v;
    }
    return ReadChar();
  }

  // The body of a set, i_ just past "[". A "-" that starts an item, or stands
  // right before the closing "]", is an ordinary character.
  CodeSet ParseSet() {
    bool negate = false;
    if (i_ < p_.size() && p_[i_] == '^') {
      negate = true;
      ++i_;
    }
    CodeSet set;
    bool empty = true;
    for (;;) {
      if (i_ >= p_.size()) Fail(GrepErrorCode::kMissingBracket);
      if (p_[i_] == ']') {
        if (empty) Fail(GrepErrorCode::kEmptyClass);
        ++i_;
        break;
      }
      const CharCode lo = SetChar();
      CharCode hi = lo;
      if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
        ++i_;
        hi = SetChar();
        if (hi < lo) Fail(GrepErrorCode::kBadRange);
      }
      set.Add(lo, hi);
      empty = false;
    }
    set.Normalize();
    if (!negate) return set;
    CodeSet out = set.Complement();
    out.Remove(0x0A);  // a negated set never matches a line end
    out.Remove(0x0D);
    return out;
  }

  CharCode SetChar() { return p_[i_] == '\\' ? ParseEscape() : ReadChar(); }

  std::string_view p_;
  Syntax* out_;
  size_t i_ = 0;
  std::vector<Frame> frames_;
  bool canRepeat_ = false;  // the last thing read was an item an operator may follow
};

}  // namespace

bool ParsePattern(std::string_view pattern, Syntax* out, ParseFailure* failure) {
  *out = Syntax{};
  try {
    Parser(pattern, out).Run();
  } catch (const ParseFailure& f) {
    *failure = f;
    return false;
  }
  return true;
}

Syntax ParsePatternOrThrow(std::string_view pattern, int patternIndex) {
  Syntax syntax;
  ParseFailure failure{};
  if (!ParsePattern(pattern, &syntax, &failure))
    throw EGrepError(GrepErrorPlace{failure.code, patternIndex, std::string(pattern),
                                    std::min(failure.offset, pattern.size())});
  return syntax;
}

}  // namespace kivra
