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
  kSysNotRegularFile,    // reasons a system file is refused
  kSysOwnedByOther,
  kSysWritableByOthers,
  kSysTooLarge,          // "%1" the cap in MB
  kNotAnInteger,         // "'%1' は整数ではありません"
  kUnpairedQuote,        // "%1 'の使い方が違っています。…"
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
  kDocumentTooLarge,   // "%1 は %2 MB を超えるため…" (a stream held in memory)
  kLineTooLong,        // "%1 MB を超える行があるため…"
  kOutOfMemory,
  kReadAsCp932,        // a document that looked partly UTF-8, read as CP932
  // The command-line tool.
  kStdinName,          // standard input, named in messages about the document
  kNoStyleTitled,      // "no style titled '%1' in %2"
  kCannotWriteOutput,
  // Reading from an application and the jump.
  kNoReadScripts,      // "%1 アプリでの全範囲指定またはファイル出力の方法がありません"
  kWindowNotFound,     // "%1が見つかりません"
  kNoSaveDialog,
  kNoJumpScripts,      // "%1 アプリでのジャンプの方法が正しく指定されていません"
  kTargetLeftFront,    // "%1 が前面でなくなったため、ジャンプを中止しました…"
  kReadingTargetLeftFront,
  kJumpStoppedByEscape,
  kReadingStoppedByEscape,
  kJumpStoppedByKey,
  kReadingStoppedByKey,
  kClipboardTooLarge,  // formats of the user's clipboard too large to keep: no jump
  kReadingClipboardTooLarge,
  kNoTypeableReadingsDir,  // no folder whose path the save dialog can be typed
  kCannotMakeReadingsDir,  // "%1 を作れないか、書き込めません"
  kCannotMakeTempDir,      // the private temporary directory
  kTempDirNotPrivate,
  kBadTempFileName,
  kDesktopNotDriven,   // "%1 では、アプリからの読み込みと…" (a desktop without a driver)
  kKWinKeysRefused,    // KWin keeps its keys from a program not installed with its entry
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
// The same as written, with UTF-8 arguments, so that a path outside code
// page 932 keeps its name (the command-line tools' messages).
std::string MessageUtf8With(Msg id, std::initializer_list<std::string> args);

// Every entry, for the check that each converts without loss.
struct MessageEntry {
  Msg id;
  const char* utf8;
};
std::span<const MessageEntry> AllMessages();

}  // namespace kivra
