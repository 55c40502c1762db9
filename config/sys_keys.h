// The keys, markers and fixed texts of the system file and the styles, in
// code page 932. Converted once from their UTF-8 spelling here.
#pragma once

#include <string>

namespace kivra::syskeys {

struct Texts {
  std::string targetSectionStart;  // [飛び先指定]
  std::string targetSectionEnd;    // [飛び先指定終了]
  std::string target;              // 対象:
  std::string waitTimeSection;     // [待ち時間(msec)]
  std::string title;               // 表題:
  std::string treeDiagram;         // 枝図:
  std::string initialLevel;        // 初階:
  std::string fixedLine;           // 固行:
  std::string chiko;               // 知子
  std::string end;                 // 終了:
  std::string clipboardTarget;     // クリップボード
  std::string readTextStyle;       // 文字列読み込み
  std::string standardMarks[5];    // ^● ^◎ ^○ ^◆ ^◇
};

const Texts& Get();

}  // namespace kivra::syskeys
