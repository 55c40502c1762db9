/*
 * Filters a command list down to its search patterns, kept unchanged and in list order.
 */
#include "outline/level_commands.h"

#include <string_view>

#include "outline/outline_model.h"

namespace kivra {
namespace {

// The keys are CP932 bytes, so the same words in UTF-8 would not match.
constexpr std::string_view kInitialLevelKey = "\x8F\x89\x8A" "K:";  // 初階:
constexpr std::string_view kTreeDiagramKey = "\x8E}\x90}:";         // 枝図:
constexpr std::string_view kEndKey = "\x8FI\x97\xB9:";              // 終了:

bool IsSkipped(std::string_view line) {
  return line.empty() || line.starts_with(kInitialLevelKey) ||
         line.starts_with(kTreeDiagramKey) || line.starts_with(kEndKey);
}

}  // namespace

LevelCommands SelectLevelCommands(const std::vector<std::string>& commands) {
  LevelCommands out;
  for (size_t i = 1; i < commands.size(); ++i) {
    if (IsSkipped(commands[i])) continue;
    // Tested only after the skip, so nine commands followed by skipped lines leave the flag false.
    if (out.patterns.size() == static_cast<size_t>(kMaxOutlineLevels)) {
      out.moreThanNineLevels = true;
      break;
    }
    out.patterns.push_back(commands[i]);
  }
  return out;
}

}  // namespace kivra
