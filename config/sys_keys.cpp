/*
 * Builds the system file's fixed texts on the first call of Get and returns that same object
 * afterwards, so readers can compare them bytewise with the file's lines.
 */
#include "config/sys_keys.h"

#include "jString/codec.h"

namespace kivra::syskeys {

const Texts& Get() {
  static const Texts texts = [] {
    Texts t;
    t.targetSectionStart = Utf8ToCp932("[飛び先指定]");
    t.targetSectionEnd = Utf8ToCp932("[飛び先指定終了]");
    // Two double-byte characters and ':' make the five bytes that sysscan::kKeyBytes cuts off; a
    // value key of another length would shift its value.
    t.target = Utf8ToCp932("対象:");
    t.waitTimeSection = Utf8ToCp932("[待ち時間(msec)]");
    t.title = Utf8ToCp932("表題:");
    t.treeDiagram = Utf8ToCp932("枝図:");
    t.initialLevel = Utf8ToCp932("初階:");
    t.fixedLine = Utf8ToCp932("固行:");
    t.chiko = Utf8ToCp932("知子");
    t.end = Utf8ToCp932("終了:");
    t.clipboardTarget = Utf8ToCp932("クリップボード");
    t.readTextStyle = Utf8ToCp932("文字列読み込み");
    const char* marks[5] = {"^●", "^◎", "^○", "^◆", "^◇"};
    for (int i = 0; i < 5; ++i) t.standardMarks[i] = Utf8ToCp932(marks[i]);
    return t;
  }();
  return texts;
}

}  // namespace kivra::syskeys
