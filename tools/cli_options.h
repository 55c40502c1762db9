// The command line of kivra-outline.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivra::cli {

enum class Mode { Outline, Grep, Help };

struct Options {
  Mode mode = Mode::Outline;
  std::string systemFile;  // empty: kivra.sys beside the executable
  std::optional<std::string> style;   // UTF-8 title
  std::optional<std::string> search;  // UTF-8 search text
  bool tree = false;
  std::optional<int> level;  // 1..9
  std::string pattern;       // --grep, UTF-8
  std::string document;
};

// Throws UsageError with a one-line reason.
Options ParseOptions(const std::vector<std::string>& args);

struct UsageError {
  std::string reason;
};

extern const char kUsage[];

}  // namespace kivra::cli
