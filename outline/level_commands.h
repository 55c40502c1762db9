// Which lines of a command list are the commands of levels 1..9.
#pragma once

#include <string>
#include <vector>

namespace kivra {

struct LevelCommands {
  std::vector<std::string> patterns;  // patterns[i] is the command of level i + 1
  bool moreThanNineLevels = false;    // a tenth command line was there and ignored
};

// Entry 0 is the header and never a command; empty lines and lines that begin
// with 初階:, 枝図: or 終了: are skipped without using up a level.
LevelCommands SelectLevelCommands(const std::vector<std::string>& commands);

}  // namespace kivra
