// The command line of kivra-outline.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivra::cli {

enum class Mode { Outline, Grep, ListStyles, Help, Version };
enum class Format { Tsv, Json };

inline constexpr char kStdinOperand[] = "-";

struct Options {
  Mode mode = Mode::Outline;
  std::string systemFile;  // empty: the search order of the window
  std::optional<std::string> style;   // UTF-8 title
  std::optional<std::string> search;  // UTF-8 search text
  bool tree = false;
  std::optional<int> level;  // 1..9; none: every level
  Format format = Format::Tsv;
  std::string pattern;       // --grep, UTF-8
  std::string document = kStdinOperand;  // "-": standard input
};

// Throws UsageError with a one-line reason.
Options ParseOptions(const std::vector<std::string>& args);

struct UsageError {
  std::string reason;
};

extern const char kUsage[];

}  // namespace kivra::cli
