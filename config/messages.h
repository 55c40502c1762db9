// Every text the program shows the user, in one table. The table is written
// in UTF-8 and converted to code page 932 once, on first use; a test checks
// that every entry converts without loss. %1, %2 … stand for the arguments of
// MessageWith, which are already code page 932.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kivra {

enum class Msg {
  // The system file and the styles.
  kNoSystemFile,       // "%1 Kivraシステムファイルがありません"
  kPlacesLookedAt,     // the list of places after kNoSystemFile
  kNoStyles,           // "Kivraのデータがありません"
  kNoMarks,            // "Kivraマークの記述がありません"
  kFileMissing,        // reasons after a path that cannot be read
  kReadNotPermitted,
  kIsFolder,
  kCannotRead,
  // The Start.
  kSelectTypeFirst,    // "Kivraタイプを先に選択してください"
  kRejectedPatternAt,  // "スタイル「%1」 階層 %2: %3【%4】%5"
  kCannotWrite,        // "%1 に書き込めません"
  kCannotOpen,         // "%1 を開けません"
  kNoClipboardText,
  kReadingFailed,
  kEmptyDocumentFile,
  // The extraction.
  kAtMostNineLevels,
  kNoMatchingLine,
  kSearchInterrupted,
  kOutlineCut,
  kLineBeyondCodeRange,
  kNoSuchDocument,     // "ファイルがありません: " before the path
  kCannotOpenDocument,
  kCannotReadDocument,
  // Reading from an application and the jump.
  kNoReadScripts,      // "%1 アプリでの全範囲指定またはファイル出力の方法がありません"
  kWindowNotFound,     // "%1が見つかりません"
  kNoSaveDialog,
  kNoJumpScripts,      // "%1 アプリでのジャンプの方法が正しく指定されていません"
  kTargetLeftFront,    // "%1 が前面でなくなったため、ジャンプを中止しました…"
  kClipboardTooLarge,  // formats of the user's clipboard that could not be kept
  kDesktopNotDriven,   // "%1 では、アプリからの読み込みと…" (a desktop without a driver)
  kGnomeExtensionOff,  // GNOME on Wayland without Kivra's shell extension: the steps to enable it
  // The list.
  kDataBroken,
  kDataOrListBroken,
  kNothingAtThisLevel,
  kNotFound,           // "<%1>は見つかりませんでした"
  kListCopied,
  // The window.
  kNoHelpFile,         // "ヘルプファイル %1 が見つかりません"
  // Rejected patterns, in the order of GrepErrorCode.
  kGrepBadDoubleByte,
  kGrepBackslashAtEnd,
  kGrepBadHex,
  kGrepBadOctal,
  kGrepMissingBracket,
  kGrepBadRange,
  kGrepEmptyClass,
  kGrepMissingParen,
  kGrepNeedItem,
  kGrepExtraCharacters,
};

// The entry in code page 932.
const std::string& Message(Msg id);
// The entry as written, in UTF-8.
std::string_view MessageUtf8(Msg id);
// The entry with %1, %2 … replaced by the arguments (code page 932).
std::string MessageWith(Msg id, std::initializer_list<std::string> args);

// Every entry, for the check that each converts without loss.
struct MessageEntry {
  Msg id;
  const char* utf8;
};
std::span<const MessageEntry> AllMessages();

}  // namespace kivra
