#include "tools/cli_options.h"

#include <charconv>

namespace kivra::cli {

const char kUsage[] =
    "usage: kivra-outline [--system-file PATH] (--style TITLE | --search TEXT)\n"
    "                     [--tree] [--level N] DOCUMENT\n"
    "       kivra-outline --grep PATTERN DOCUMENT\n"
    "\n"
    "Prints the outline of DOCUMENT, one item a line: line number, tab, level,\n"
    "tab, heading text (UTF-8).\n"
    "\n"
    "  --system-file PATH  system file to read the styles from\n"
    "                      (default: kivra.sys beside this program)\n"
    "  --style TITLE       the style of that title\n"
    "  --search TEXT       TEXT as the one heading mark, like the style\n"
    "                      \"文字列読み込み\"\n"
    "  --tree              print the texts with their tree-diagram prefixes\n"
    "  --level N           print the items of level N and above (1-9);\n"
    "                      default: the style's initial level (初階:)\n"
    "  --grep PATTERN      print every line that PATTERN matches as N:text\n"
    "  --help              print this help\n"
    "\n"
    "Exit status: 0 something was found, 1 nothing matched, 2 usage error,\n"
    "rejected pattern or unreadable file.\n";

namespace {

int ParseLevel(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > 9)
    throw UsageError{"--level needs a number from 1 to 9, not '" + text + "'"};
  return value;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool grep = false;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      return args[++i];
    };
    auto once = [&](auto& slot) {
      if (slot) throw UsageError{arg + " given twice"};
      slot = value();
    };
    if (arg == "--help" || arg == "-h") {
      o.mode = Mode::Help;
      return o;
    } else if (arg == "--system-file") {
      o.systemFile = value();
    } else if (arg == "--style") {
      once(o.style);
    } else if (arg == "--search") {
      once(o.search);
    } else if (arg == "--tree" && !inlineValue) {
      o.tree = true;
    } else if (arg == "--level") {
      o.level = ParseLevel(value());
    } else if (arg == "--grep") {
      if (grep) throw UsageError{"--grep given twice"};
      grep = true;
      o.pattern = value();
    } else if (arg == "--") {
      operands.insert(operands.end(), args.begin() + i + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + args[i]};
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 1)
    throw UsageError{operands.empty() ? "no DOCUMENT given" : "one DOCUMENT only"};
  o.document = operands[0];

  if (grep) {
    if (o.style || o.search || o.tree || o.level || !o.systemFile.empty())
      throw UsageError{"--grep takes only PATTERN and DOCUMENT"};
    o.mode = Mode::Grep;
    return o;
  }
  if (o.style.has_value() == o.search.has_value())
    throw UsageError{"give either --style TITLE or --search TEXT"};
  return o;
}

}  // namespace kivra::cli
