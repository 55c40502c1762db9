/*
 * Turns the tool's argument list into an Options value, or throws UsageError with a one-line
 * reason. One left-to-right pass fills the fields and keeps local flags for what the fields alone
 * cannot show. Rules about which options go together are checked after that pass, so they hold
 * whatever order the options came in. Help and version return from inside the pass and so skip
 * those rules.
 */
#include "tools/cli_options.h"

#include <charconv>

namespace kivra::cli {

const char kUsage[] =
    "usage: kivra-outline [--system-file PATH] (--style TITLE | --search TEXT)\n"
    "                     [--level N] [--tree] [--format tsv|json] [DOCUMENT | -]\n"
    "       kivra-outline [--system-file PATH] --list-styles\n"
    "       kivra-outline --grep PATTERN [DOCUMENT | -]\n"
    "       kivra-outline --help | --version\n"
    "\n"
    "Prints every item of the outline of DOCUMENT (standard input when it is\n"
    "'-' or missing), one a line: line number, tab, level, tab, heading text\n"
    "(UTF-8).\n"
    "\n"
    "  --system-file PATH  system file to read the styles from (default: the\n"
    "                      first kivra.sys beside this program, in\n"
    "                      $XDG_CONFIG_HOME/kivra, $XDG_CONFIG_DIRS/kivra, or\n"
    "                      the installed sample)\n"
    "  --style TITLE       the style of that title\n"
    "  --search TEXT       TEXT as the one heading mark, like the style\n"
    "                      \"文字列読み込み\"\n"
    "  --level N           only the items of level N and above (1-9), as the\n"
    "                      list shows them at level N; default: every level\n"
    "  --tree              print the texts with their tree-diagram prefixes\n"
    "  --format FORMAT     tsv (default) or json: an array of objects with\n"
    "                      line, level, text and tree_text\n"
    "  --list-styles       print the style titles of the system file\n"
    "  --grep PATTERN      print every line that PATTERN matches as N:text\n"
    "  --version           print the version\n"
    "  --help              print this help\n"
    "\n"
    "Exit status: 0 something was found, 1 nothing matched, 2 usage error,\n"
    "rejected pattern, unknown style, missing system file or unreadable file.\n";

namespace {

// from_chars stops at the first character that is no digit, so the end check turns away "3x";
// empty text and overflow come back as an error code, and "0" or "-1" fails the range.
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
  bool listStyles = false;
  bool formatGiven = false;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because the name is cut at '=' below while the unknown-option message quotes the
    // argument whole from args.
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.starts_with("--")) {
      // Only the first '=' splits: "--search=a=b" gives the value "a=b", and "--style=" gives an
      // empty value rather than a missing one.
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Without an inline value this takes the next argument whatever it looks like, so "--search
    // --tree" searches for "--tree". It moves i on, so call it once per option.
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
    } else if (arg == "--version" && !inlineValue) {
      // With a value attached, as in "--version=1", this falls through to the unknown-option
      // error.
      o.mode = Mode::Version;
      return o;
    } else if (arg == "--list-styles" && !inlineValue) {
      listStyles = true;
    } else if (arg == "--format") {
      const std::string format = value();
      if (format == "tsv") {
        o.format = Format::Tsv;
      } else if (format == "json") {
        o.format = Format::Json;
      } else {
        throw UsageError{"--format is tsv or json, not '" + format + "'"};
      }
      // Tsv is also the default, so o.format cannot tell the later checks that the option was
      // given.
      formatGiven = true;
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
      // Everything after "--" is an operand, even a name such as "-notes.txt".
      operands.insert(operands.end(), args.begin() + i + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {  // "-" alone is standard input
      throw UsageError{"unknown option " + args[i]};
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() > 1) throw UsageError{"one DOCUMENT only"};
  if (!operands.empty()) o.document = operands[0];

  if (listStyles) {
    // Tests operands, not o.document, since an explicit "-" equals the default.
    if (grep || o.style || o.search || o.tree || o.level || formatGiven || !operands.empty())
      throw UsageError{"--list-styles takes only --system-file"};
    o.mode = Mode::ListStyles;
    return o;
  }
  if (grep) {
    if (o.style || o.search || o.tree || o.level || formatGiven || !o.systemFile.empty())
      throw UsageError{"--grep takes only PATTERN and DOCUMENT"};
    o.mode = Mode::Grep;
    return o;
  }
  // Equal means both or neither was given; mode keeps its default, Outline.
  if (o.style.has_value() == o.search.has_value())
    throw UsageError{"give either --style TITLE or --search TEXT"};
  return o;
}

}  // namespace kivra::cli
