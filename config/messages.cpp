/*
 * Holds the user-visible texts as one UTF-8 table and hands each out by its Msg value, in UTF-8 or
 * in code page 932. IndexOf turns the id into a position that serves both kTable and the vector
 * from Converted, because the vector is filled in table order. Message and MessageUtf8 return the
 * bare entry; MessageWith and MessageUtf8With pass it through Fill, which copies bytes without
 * converting them, so the arguments must already be in the encoding of the chosen text. Nothing
 * changes the table or the converted vector once they are built.
 */
#include "config/messages.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include "jString/codec.h"

namespace kivra {
namespace {

// In the order of Msg, so that an entry is found by its index.
constexpr MessageEntry kTable[] = {
    {Msg::kNoSystemFile, "%1 Kivraシステムファイルがありません"},
    {Msg::kPlacesLookedAt, "\r\n\r\n探した場所:"},
    {Msg::kNoStyles, "Kivraのデータがありません"},
    {Msg::kNoMarks, "Kivraマークの記述がありません"},
    {Msg::kFileMissing, "ファイルがありません"},
    {Msg::kReadNotPermitted, "読み取りが許可されていません"},
    {Msg::kIsFolder, "フォルダです"},
    {Msg::kCannotRead, "読み込めません"},
    {Msg::kSysNotRegularFile, "通常のファイルではないため使えません"},
    {Msg::kSysOwnedByOther,
     "の所有者がこのユーザーでも root でもないため使えません。\r\n"
     "このファイルのキー操作はエディタに打ち込まれます。自分のファイルを使ってください"},
    {Msg::kSysWritableByOthers,
     "はほかのユーザーも書き換えられるため使えません。\r\n"
     "このファイルのキー操作はエディタに打ち込まれます。"
     "書き込みを所有者だけにしてください（chmod go-w）"},
    {Msg::kSysTooLarge, "は大きすぎるため使えません（%1 MBまで）"},
    {Msg::kNotAnInteger, "'%1' は整数ではありません"},
    {Msg::kUnpairedQuote, "%1 'の使い方が違っています。\r\n通常の'の場合，'の前に\\をつけてください。"},
    {Msg::kSelectTypeFirst, "Kivraタイプを先に選択してください"},
    {Msg::kRejectedPatternAt, "スタイル「%1」 階層 %2: %3【%4】%5"},
    {Msg::kCannotWrite, "%1 に書き込めません"},
    {Msg::kCannotOpen, "%1 を開けません"},
    {Msg::kNoClipboardText, "クリップボードにテキストが転送されていません"},
    {Msg::kReadingFailed,
     "データ読み込みに失敗した模様。\r\n待ち時間を増やすか\r\n"
     "クリップボードを確かめるか\r\n再度開始からやり直す"},
    {Msg::kEmptyDocumentFile,
     "読み込み用のファイルになにも入っていません。\r\n"
     "アプリケーションから直接読み込んでいる場合は\r\n"
     "メモリの制限にひっかかっている可能性があります。\r\n"
     "ファイルから読み込んでください"},
    {Msg::kAtMostNineLevels, "Kivraの水準数は９までです。\r\n１０以上の水準は無視します。"},
    {Msg::kNoMatchingLine, "Kivraマークの該当行はありません"},
    {Msg::kSearchInterrupted, "検索中断しました"},
    {Msg::kOutlineCut,
     "見出しが49,999項目を超えたため、アウトラインを49,999項目で打ち切りました。"},
    {Msg::kLineBeyondCodeRange,
     "214,748,363行目より後の行は見出しにできないため、アウトラインをそこで打ち切りました。"},
    {Msg::kNoSuchDocument, "ファイルがありません: "},
    {Msg::kCannotOpenDocument, "ファイルを開けません: "},
    {Msg::kCannotReadDocument, "ファイルを読み込めません: "},
    {Msg::kDocumentTooLarge,
     "%1 は %2 MB を超えるため読み込めません。\r\nファイルに保存してから読み込んでください"},
    {Msg::kLineTooLong, "%1 MB を超える行があるため、文書を読み込めません"},
    {Msg::kOutOfMemory, "メモリが足りないため、処理を中止しました"},
    {Msg::kReadAsCp932,
     "文書に UTF-8 として読めないバイトが多いため、シフトJIS (コードページ 932) として読みました。\r\n"
     "見出しが文字化けしている場合は、文書を UTF-8 で保存し直してください"},
    {Msg::kStdinName, "標準入力"},
    {Msg::kNoStyleTitled, "no style titled '%1' in %2"},
    {Msg::kCannotWriteOutput, "cannot write the output"},
    {Msg::kNoReadScripts, "%1 アプリでの全範囲指定またはファイル出力の方法がありません"},
    {Msg::kWindowNotFound, "%1が見つかりません"},
    {Msg::kNoSaveDialog,
     "%1 の保存ダイアログが前面に出てきません。\r\nopen: のキー操作を確かめてください"},
    {Msg::kNoJumpScripts, "%1 アプリでのジャンプの方法が正しく指定されていません"},
    {Msg::kTargetLeftFront,
     "%1 が前面でなくなったため、ジャンプを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kReadingTargetLeftFront,
     "%1 が前面でなくなったため、読み込みを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kJumpStoppedByEscape,
     "Esc キーが押されたため、ジャンプを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kReadingStoppedByEscape,
     "Esc キーが押されたため、読み込みを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kJumpStoppedByKey,
     "キーが押されたため、ジャンプを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kReadingStoppedByKey,
     "キーが押されたため、読み込みを中止しました。\r\nキーはそれ以上送っていません"},
    {Msg::kClipboardTooLarge,
     "クリップボードの内容が大きすぎて元に戻せないため、ジャンプしませんでした。\r\n"
     "クリップボードを空にするか別の内容をコピーしてから、もう一度どうぞ。\r\n"
     "大きすぎる形式: %1"},
    {Msg::kReadingClipboardTooLarge,
     "クリップボードの内容が大きすぎて元に戻せないため、読み込みを始めませんでした。\r\n"
     "クリップボードを空にするか別の内容をコピーしてから、もう一度どうぞ。\r\n"
     "大きすぎる形式: %1"},
    {Msg::kNoTypeableReadingsDir,
     "ファイル出力で読み込む先のフォルダがありません。\r\n"
     "保存ダイアログに打ち込むパスは半角英数字（ASCII）だけでなければなりません。\r\n"
     "環境変数 XDG_CACHE_HOME に半角英数字だけのフォルダを設定してください"},
    {Msg::kCannotMakeReadingsDir, "%1 を作れないか、書き込めません"},
    {Msg::kCannotMakeTempDir, "%1 に一時ファイル用のフォルダを作れません"},
    {Msg::kTempDirNotPrivate, "%1 は一時ファイル用の専用フォルダになっていません"},
    {Msg::kBadTempFileName, "%1 は一時ファイルの名前になりません"},
    {Msg::kDesktopNotDriven,
     "このデスクトップ（%1）では、アプリからの読み込みとアプリへのジャンプはまだできません。\r\n"
     "ファイルとクリップボードからの読み込み、クリップボードへのジャンプは使えます。"},
    {Msg::kKWinKeysRefused,
     "KDE Plasma（Wayland）の KWin は、インストールされた Kivra にだけキー入力を許します。\r\n"
     "アプリケーションメニューから Kivra を起動し直すと、アプリからの読み込みとアプリへのジャンプが"
     "使えます。\r\n"
     "このままでも、ファイルとクリップボードからの読み込み、クリップボードへのジャンプは使えます。"},
    {Msg::kGnomeExtensionOff,
     "%1 でアプリからの読み込みとアプリへのジャンプを使うには、Kivra の GNOME Shell 拡張機能を有効にしてください。\r\n"
     "端末で次のコマンドを実行します:\r\n"
     "    gnome-extensions enable kivra@kivra.org\r\n"
     "インストールしたばかりの拡張機能は、次にログインしたときに GNOME に読み込まれます。"
     "コマンドが拡張機能を見つけられないときは、いったんログアウトしてログインし直してから、もう一度実行してください。"
     "有効にした後は Kivra を起動し直してください。\r\n"
     "ファイルとクリップボードからの読み込み、クリップボードへのジャンプは今のままで使えます。"},
    {Msg::kDataBroken, "読み込んだデータが壊れています"},
    {Msg::kDataOrListBroken, "読み込んだデータまたはリストボックスのデータが壊れています"},
    {Msg::kNothingAtThisLevel, "このレベルのものはありません"},
    {Msg::kNotFound, "<%1>は見つかりませんでした"},
    {Msg::kListCopied,
     "クリップボードにリストをコピーしました。\r\nアプリケーション上で貼りつけてください。"},
    {Msg::kNoHelpFile, "ヘルプファイル %1 が見つかりません"},
    {Msg::kGrepBadDoubleByte, "不正な２バイト文字コードです。"},
    {Msg::kGrepBackslashAtEnd, "\"\\\"の次には文字が必要です。"},
    {Msg::kGrepBadHex, "不正な１６進数コード表記です。"},
    {Msg::kGrepBadOctal, "不正な８進数コード表記です。"},
    {Msg::kGrepMissingBracket, "右ブラケット\"]\"が必要です"},
    {Msg::kGrepBadRange, "不正なキャラクタ範囲です"},
    {Msg::kGrepEmptyClass, "不正なキャラクタクラス指定です。"},
    {Msg::kGrepMissingParen, "右(閉じ)括弧が必要です"},
    {Msg::kGrepNeedItem, "普通の文字、または左括弧\"(\"が必要です"},
    {Msg::kGrepExtraCharacters, "正規表現に余分な文字があります"},
};

// The local static is built by the first call, and the language makes concurrent first calls wait
// for it. The vector never grows afterwards, so references into it stay valid until static objects
// are destroyed at exit.
const std::vector<std::string>& Converted() {
  static const std::vector<std::string> converted = [] {
    std::vector<std::string> v;
    // Walking kTable front to back keeps entry i of the vector the conversion of entry i of the
    // table, which Message relies on.
    for (const MessageEntry& e : kTable) v.push_back(Utf8ToCp932(e.utf8));
    return v;
  }();
  return converted;
}

// The enum value is the index: kNoStyles is the third enumerator, so its value is 2 and kTable[2]
// must carry that id. The size test comes first, so an id beyond the table aborts before the array
// is read. Only the entry asked for is checked; a misplaced one shows up when its own id is looked
// up.
size_t IndexOf(Msg id) {
  const auto i = static_cast<size_t>(id);
  // The table is in enum order; a slip there is a programming error.
  if (i >= std::size(kTable) || kTable[i].id != id) std::abort();
  return i;
}

// `text` with %1, %2 … replaced by the arguments. Both encodings of the
// table allow this bytewise: '%' is a single byte in code page 932 and never
// a trail byte, and in UTF-8 it is never part of another character.
std::string Fill(std::string_view text, std::initializer_list<std::string> args) {
  std::string out;
  // Only a starting size: long arguments can make the result longer, and the string then grows by
  // itself.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A placeholder is '%' and exactly one digit from 1 to 9, so "%10" is argument 1 followed by a
    // '0'. A '%' at the end, or before anything else, is copied as it stands; the length test
    // keeps text[i + 1] inside the view.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // Placeholders count from 1 and arguments from 0: "%1" gives n = 0.
      const auto n = static_cast<size_t>(text[i + 1] - '1');
      // A placeholder without an argument vanishes from the text: with four arguments, the %5 of
      // kRejectedPatternAt leaves nothing. The argument goes straight to the output and is not
      // scanned again, so a "%2" inside a path stays literal.
      if (n < args.size()) out += *(args.begin() + n);
      // Steps over the digit, while the loop's own increment steps over the '%'. In "%1 MB" i goes
      // from 0 to 2, and copying resumes at the blank.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Returns a reference into the converted vector, so a caller that wants to extend the text must
// copy it first.
const std::string& Message(Msg id) { return Converted()[IndexOf(id)]; }

// Reads the table directly and so does not trigger the conversion; the view refers to a string
// literal, which lives as long as the program.
std::string_view MessageUtf8(Msg id) { return kTable[IndexOf(id)].utf8; }

// Fill builds a new string, so the shared entry keeps its placeholders for the next call.
std::string MessageWith(Msg id, std::initializer_list<std::string> args) {
  return Fill(Message(id), args);
}

// For example, kNoStyleTitled with the arguments "A" and "b.sys" gives "no style titled 'A' in
// b.sys".
std::string MessageUtf8With(Msg id, std::initializer_list<std::string> args) {
  return Fill(MessageUtf8(id), args);
}

// The span covers the static array itself, in the order of Msg, and stays valid for the whole run.
std::span<const MessageEntry> AllMessages() { return kTable; }

}  // namespace kivra
