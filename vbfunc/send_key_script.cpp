#include "vbfunc/send_key_script.h"

#include <cstring>
#include <vector>

#include "jString/jstring.h"
#include "vbfunc/key_name_table.h"

namespace kivra {
namespace {

void Tap(IDesktop& d, uint8_t key) {
  d.KeyDown(key);
  d.KeyUp(key);
}

// Holds a modifier for the lifetime of the scope, so that it is released on
// every way out.
class HeldKey {
 public:
  HeldKey(IDesktop& d, uint8_t key, bool active) : d_(d), key_(key), active_(active) {
    if (active_) d_.KeyDown(key_);
  }
  ~HeldKey() {
    if (active_) d_.KeyUp(key_);
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  IDesktop& d_;
  uint8_t key_;
  bool active_;
};

// A key found by name or by the layout, or a byte the layout has no key for
// (typed as a character instead).
struct ResolvedKey {
  bool found = false;
  uint16_t scan = 0;        // virtual key | shift bits
  bool asCharacter = false;  // no key: type `byte` as a character
  uint8_t byte = 0;
};

ResolvedKey ResolveByte(IDesktop& d, uint8_t byte) {
  ResolvedKey k;
  k.found = true;
  k.byte = byte;
  k.scan = d.KeyScan(byte);
  k.asCharacter = k.scan == kNoKey;
  return k;
}

bool Stopped(const ScriptCursor& cur) { return cur.gate != nullptr && cur.gate->Stopped(); }

// Caps Lock and Kana are switched off for the script (they would change the
// letters it types) and back on when it ends, on every way out.
class LocksOff {
 public:
  explicit LocksOff(IDesktop& d)
      : d_(d), caps_(d.LockOn(vk::kCapital)), kana_(d.LockOn(vk::kKana)) {
    if (kana_) Tap(d_, vk::kKana);
    if (caps_) Tap(d_, vk::kCapital);
  }
  ~LocksOff() {
    if (caps_) Tap(d_, vk::kCapital);
    if (kana_) Tap(d_, vk::kKana);
  }
  LocksOff(const LocksOff&) = delete;
  LocksOff& operator=(const LocksOff&) = delete;

 private:
  IDesktop& d_;
  bool caps_;
  bool kana_;
};

// A byte with no key on the layout: typed as a character where the desktop
// can, else skipped. A lone lead byte is no character.
void TypeUnmappedByte(IDesktop& d, uint8_t byte) {
  if (IsLeadByte(byte)) return;
  const char c = static_cast<char>(byte);
  d.TypeCharacter(std::string_view(&c, 1));
}

void TypeOrdinaryByte(IDesktop& d, uint8_t byte) {
  const uint16_t scan = d.KeyScan(byte);
  if (scan == kNoKey) {
    TypeUnmappedByte(d, byte);
    return;
  }
  const bool kana = (scan & kKanaBit) != 0;
  if (kana) Tap(d, vk::kKana);
  {
    HeldKey shift(d, vk::kShift, (scan & kShiftBit) != 0);
    Tap(d, static_cast<uint8_t>(scan & 0xFF));
  }
  if (kana) Tap(d, vk::kKana);
}

}  // namespace

int32_t ParseRepeatCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return 0;
    value = value * base + digit;
    if (value > int64_t{0xFFFFFFFF}) return 0;
  }
  if (base == 10 && value > (negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1)) return 0;
  // A hexadecimal count is the 32-bit pattern it spells.
  const auto bits = static_cast<uint32_t>(value);
  const auto result = static_cast<int32_t>(bits);
  return negative ? static_cast<int32_t>(0u - bits) : result;
}

std::string QuoteForScript(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    if (std::strchr("+^%~{}()", text[i]) != nullptr && text[i] != '\0') {
      out += '{';
      out += text[i];
      out += '}';
    } else {
      out += text[i];
    }
  }
  return out;
}

size_t SendBracedKey(const ScriptCursor& cur, size_t p) {
  IDesktop& d = cur.desktop;
  const std::string_view s = cur.script;
  const size_t end = s.size();

  ResolvedKey key;
  if (p < end && s[p] == '}') {
    key = ResolveByte(d, '}');
    ++p;
  }
  const size_t nameStart = p;
  while (p < end && s[p] != ' ' && s[p] != '}') ++p;
  if (p >= end) return end;
  const std::string_view name = s.substr(nameStart, p - nameStart);

  if (!key.found) {
    uint8_t virtualKey = 0;
    if (LookUpKeyName(name, virtualKey)) {
      key.found = true;
      key.scan = virtualKey;
    } else if (name.size() == 1) {
      key = ResolveByte(d, static_cast<uint8_t>(name[0]));
    }
  }

  int32_t count = 1;
  if (s[p] == ' ') {
    const size_t countStart = ++p;
    while (p < end && s[p] != '}') ++p;
    if (p >= end) return end;
    count = ParseRepeatCount(s.substr(countStart, p - countStart));
  }
  const size_t after = p + 1;  // past the closing "}"
  if (!key.found) return after;
  if (count > kMaxKeyRepeat) count = kMaxKeyRepeat;

  if (key.asCharacter) {
    for (int32_t i = 0; i < count && !Stopped(cur); ++i) TypeUnmappedByte(d, key.byte);
    return after;
  }
  HeldKey shift(d, vk::kShift, (key.scan & kShiftBit) != 0);
  for (int32_t i = 0; i < count && !Stopped(cur); ++i) Tap(d, static_cast<uint8_t>(key.scan & 0xFF));
  return after;
}

// Prefixes and groups nest as deep as the script says; an explicit stack
// keeps a script of thousands of "(" or "+" from exhausting the call stack.
// A prefix frame releases its modifier once its one element is sent; a group
// frame sends elements until its ")" (consumed with it) or the end.
size_t SendScriptElement(const ScriptCursor& cur, size_t p) {
  IDesktop& d = cur.desktop;
  const std::string_view s = cur.script;
  const size_t end = s.size();

  struct Frame {
    bool group;
    uint8_t modifier;
  };
  // Releases, innermost first, the modifiers still held on every way out.
  struct Frames {
    IDesktop& d;
    std::vector<Frame> stack;
    ~Frames() {
      for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (!it->group) d.KeyUp(it->modifier);
    }
  } frames{d, {}};

  for (;;) {
    if (Stopped(cur)) return end;
    // Send one element starting at p (or open a prefix or group).
    bool elementDone = true;
    if (p < end) {
      const auto b = static_cast<unsigned char>(s[p]);
      if (IsLeadByte(b)) {
        if (p + 1 >= end) {
          p = end;  // a lead byte without its partner is dropped
        } else {
          d.TypeCharacter(s.substr(p, 2));
          p += 2;
        }
      } else if (b == '{') {
        p = SendBracedKey(cur, p + 1);
      } else if (b == '~') {
        Tap(d, vk::kReturn);
        ++p;
      } else if (b == '+' || b == '^' || b == '%') {
        if (p + 1 >= end) {
          p = end;  // a prefix with nothing after it sends nothing
        } else {
          const uint8_t modifier = b == '+' ? vk::kShift : b == '^' ? vk::kControl : vk::kMenu;
          d.KeyDown(modifier);
          frames.stack.push_back({false, modifier});
          ++p;
          elementDone = false;
        }
      } else if (b == '(') {
        frames.stack.push_back({true, 0});
        ++p;
      } else {
        TypeOrdinaryByte(d, b);
        ++p;
      }
    }
    if (!elementDone) continue;

    // Close what this element completes: prefixes, and groups at their end.
    bool more = false;
    while (!frames.stack.empty() && !more) {
      const Frame top = frames.stack.back();
      if (!top.group) {
        d.KeyUp(top.modifier);
        frames.stack.pop_back();
      } else if (p < end && s[p] != ')') {
        more = true;  // the group's next element
      } else {
        if (p < end) ++p;  // the group's own ")"
        frames.stack.pop_back();
      }
    }
    if (!more) return p;
  }
}

ScriptStatus SendKeyScript(KeyGate& gate, const std::string& script) {
  // The script ends at its first NUL byte, as a C string would.
  const std::string_view bytes(script.c_str(), std::strlen(script.c_str()));
  if (!gate.MayGoOn()) return gate.Reason();
  {
    // The locks go through the desktop itself: putting them back is the
    // user's state, due even when the script was stopped.
    const LocksOff locks(gate.Ungated());
    const ScriptCursor cursor{gate, bytes, &gate};
    size_t p = 0;
    while (p < bytes.size() && !gate.Stopped()) p = SendScriptElement(cursor, p);
  }
  return gate.Reason();
}

ScriptStatus SendKeyScript(IDesktop& desktop, const std::string& script,
                           const KeyTarget& target) {
  KeyGate gate(desktop, target);
  return SendKeyScript(gate, script);
}

}  // namespace kivra
