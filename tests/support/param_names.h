// Readable names for the cases of a parameterised test. GoogleTest names
// cases by their index, and ctest lists them with their value printed as
// bytes ("24-byte object <DE-62 …>"); a name made from the case's own text
// says which case failed. The index in front keeps names unique.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace kivra::testing {

// "03_Ctrl_HOME" for case 3 with the text "^{HOME}": letters and digits
// stay, a few characters get words, every other run of characters becomes
// one "_", and bytes outside ASCII are written in hex.
inline std::string CaseName(size_t index, std::string_view text) {
  char number[16];
  std::snprintf(number, sizeof number, "%02zu", index);
  std::string name = number;
  const auto separate = [&] {
    if (name.back() != '_') name += '_';
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      if (name.size() == 2) name += '_';
      name += c;
      continue;
    }
    const char* word = nullptr;
    switch (c) {
      case '^': word = "Ctrl"; break;
      case '+': word = "Shift"; break;
      case '%': word = "Alt"; break;
      case '~': word = "Tilde"; break;
      case '-': word = "Dash"; break;
      case '|': word = "Bar"; break;
      default: break;
    }
    separate();
    if (word != nullptr) {
      name += word;
      separate();
    } else if (byte >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "x%02X", byte);
      name += hex;
      separate();
    }
  }
  while (name.size() > 3 && name.back() == '_') name.pop_back();
  return name;
}

// The text with bytes outside printable ASCII as \xNN, for failure output.
inline std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

// A name generator for INSTANTIATE_TEST_SUITE_P over cases whose `Field`
// names them, e.g. NameByField<&ScriptCase::script>().
template <auto Field>
struct NameByField {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.index, std::string_view(info.param.*Field));
  }
};

}  // namespace kivra::testing
